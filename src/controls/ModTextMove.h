#pragma once
// The scrolling caption of the main window's title strip: one caption at a time, resting, sliding
// when wider than the box, then rolling upwards to the next one. The owner's caption timer
// (100 ms) calls TimerTick; the caption starts and stops that timer itself.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class PictureBox;
class QTimer;

class ModTextMove : public QObject {
  Q_OBJECT

 public:
  explicit ModTextMove(QObject* parent = nullptr);

  QStringList Captions;  // position 1 is Captions[0]
  int CaptionIndex = 1;  // 1-based
  int CaptionTicks = 0;
  bool CaptionRolling = false;
  int CaptionPause = 50;
  int CaptionStep = 4;
  QRect CaptionRect;  // x, y of the shown caption; its size is the text's
  int CaptionTextW = 0;
  int CaptionTextH = 0;
  bool CaptionAtEnd = false;
  bool CaptionBack = false;

  // The caption box and the timer that drives the tick (the owner connects its timeout to
  // TimerTick). Gives the box its colours and font, and lets a screen reader read the captions.
  void Init(PictureBox* box, QTimer* timer);
  bool TimerEnabled() const { return m_timerOn; }

  // For a new song: index 1, step 4, pause 50, and the horizontal offset, the roll and both slide
  // flags restarted, so nothing of the previous song's caption carries over.
  void ResetCaptions();
  void ClearCaptions();
  void AddCaption(const QString& text, int position = -1);  // -1 appends; 0..Count-1 inserts before
  void RemoveCaption(int position);                         // 0-based
  void NewList();  // the idle display: an empty list, nothing else changes
  void CaptionTick();
  // What the caption timer runs: the ticks its firing stands for, then the wait until the next tick
  // that draws something (one interval while the caption moves, the whole rest while it rests).
  void TimerTick();
  int PendingTicks() const { return m_pendingTicks; }
  void DrawCaption(bool redraw);

 private:
  void Reschedule();
  void SetTimer(bool on);
  void Draw(bool redraw);
  int TicksUntilDraw(int limit);
  int X() const { return CaptionRect.left(); }
  int Y() const { return CaptionRect.top(); }
  void MoveTo(int x, int y) { CaptionRect.moveTo(x, y); }

  QPointer<PictureBox> m_box;
  QPointer<QTimer> m_timer;
  bool m_timerOn = false;  // mirrors the timer, also when none is attached
  int m_baseInterval = 100;
  // The ticks the timer's next firing stands for: while a caption rests, the ticks that would only
  // count are made in one go at the end of the rest instead of waking the program ten times a second.
  int m_pendingTicks = 1;
  bool m_dryRun = false;  // a tick counted ahead: it draws nothing and only notes that it would
  bool m_wouldDraw = false;
};
