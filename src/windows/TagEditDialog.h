#pragma once
// 編輯標籤: the fields of one song or many. For many songs a field shows the value they share and
// stays blank where they differ; a field left blank is left alone, only changed ones are written.

#include <QDialog>
#include <QStringList>
#include <array>

#include "info/TagEditor.h"

class QLineEdit;
class QPlainTextEdit;

class TagEditDialog : public QDialog {
  Q_OBJECT
 public:
  TagEditDialog(QStringList paths, QWidget* parent = nullptr);

  // The text shown for a key; for tests and for the write.
  QString FieldText(TagEditor::Key key) const;
  void SetFieldText(TagEditor::Key key, const QString& text);
  // Writes the changed fields into every song; the songs written. The reasons of failures go to
  // `problems` (one line a song).
  QStringList WriteChanges(QStringList* problems);

 private:
  QStringList m_paths;
  std::array<QString, TagEditor::KeyCount> m_shared;
  std::array<QLineEdit*, TagEditor::KeyCount> m_lines{};
  QPlainTextEdit* m_lyrics = nullptr;
};
