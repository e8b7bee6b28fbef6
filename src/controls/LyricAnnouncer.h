#pragma once
// Tells a screen reader the current lyric line when it changes, no more often than once a
// second: a line that comes sooner waits for the rest of the second, and of lines that follow
// each other within it only the last is told. The panel's accessible name is the line told last.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

class LyricAnnouncer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMinimumGapMs = 1000;

  explicit LyricAnnouncer(QWidget* panel);
  // The line the lyrics show now; an empty one (no lyrics, the end) is never told.
  void SetLine(const QString& line);
  QString Announced() const { return m_announced; }
  int Announcements() const { return m_count; }

 signals:
  void Announcing(const QString& line);

 private:
  void Announce();

  QPointer<QWidget> m_panel;
  QString m_line;
  QString m_announced;
  QElapsedTimer m_since;  // since the last line told
  QTimer m_wait;
  int m_count = 0;
};
