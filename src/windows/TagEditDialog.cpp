#include "windows/TagEditDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// In TagEditor::Key order.
const char* const kLabels[TagEditor::KeyCount] = {"標題", "演出者", "專輯",   "專輯演出者", "音軌",
                                                  "年份", "類型",   "作曲者", "歌詞"};
}  // namespace

TagEditDialog::TagEditDialog(QStringList paths, QWidget* parent)
    : QDialog(parent), m_paths(std::move(paths)) {
  setWindowTitle(m_paths.size() == 1 ? QStringLiteral("編輯標籤 - %1").arg(QFileInfo(m_paths[0]).fileName())
                                     : QStringLiteral("編輯標籤 - %1 首歌曲").arg(m_paths.size()));
  std::array<bool, TagEditor::KeyCount> differs{};
  bool first = true;
  for (const QString& p : m_paths) {
    const auto read = TagEditor::Read(p);
    const std::array<QString, TagEditor::KeyCount> values =
        read ? *read : std::array<QString, TagEditor::KeyCount>{};
    for (int k = 0; k < TagEditor::KeyCount; ++k) {
      if (first)
        m_shared[k] = values[k];
      else if (values[k] != m_shared[k])
        differs[k] = true;
    }
    first = false;
  }
  auto* form = new QFormLayout(this);
  for (int k = 0; k < TagEditor::KeyCount; ++k) {
    if (differs[k]) m_shared[k].clear();
    const QString placeholder = differs[k] ? QStringLiteral("（多個值）") : QString();
    if (k == TagEditor::Lyrics) {
      m_lyrics = new QPlainTextEdit(m_shared[k], this);
      m_lyrics->setPlaceholderText(placeholder);
      form->addRow(QString::fromUtf8(kLabels[k]), m_lyrics);
      continue;
    }
    m_lines[k] = new QLineEdit(m_shared[k], this);
    m_lines[k]->setPlaceholderText(placeholder);
    form->addRow(QString::fromUtf8(kLabels[k]), m_lines[k]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

QString TagEditDialog::FieldText(TagEditor::Key key) const {
  return key == TagEditor::Lyrics ? m_lyrics->toPlainText() : m_lines[key]->text();
}

void TagEditDialog::SetFieldText(TagEditor::Key key, const QString& text) {
  if (key == TagEditor::Lyrics)
    m_lyrics->setPlainText(text);
  else
    m_lines[key]->setText(text);
}

QStringList TagEditDialog::WriteChanges(QStringList* problems) {
  TagEditor::Values values;
  bool any = false;
  for (int k = 0; k < TagEditor::KeyCount; ++k) {
    const QString text = FieldText(TagEditor::Key(k));
    if (text.isEmpty() || text == m_shared[k]) continue;
    values[k] = text;
    any = true;
  }
  QStringList written;
  if (!any) return written;
  for (const QString& p : m_paths) {
    TagEditor editor;
    if (editor.Write(p, values))
      written << p;
    else if (problems)
      *problems << (editor.ReadOnly()
                        ? QStringLiteral("%1：檔案是唯讀的").arg(QFileInfo(p).fileName())
                        : QStringLiteral("%1：無法寫入（%2）").arg(QFileInfo(p).fileName(), editor.Error()));
  }
  return written;
}
