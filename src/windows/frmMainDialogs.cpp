#include "windows/frmMainDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "app/SaveName.h"
#include "app/Settings.h"
#include "controls/WindowText.h"
#include "storage/ModFileFind.h"
#include "windows/DialogSeams.h"
#include "windows/IMainWindow.h"

namespace frmMainDialogs {

namespace {

// File and tab names are the user's text: shown as written, never read as markup.
int AskPlain(QWidget* owner, QMessageBox::Icon icon, const QString& text,
             QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, AppTitleText(), text, buttons, owner);
  box.setTextFormat(Qt::PlainText);
  return box.exec();
}

}  // namespace

bool Question(const DialogSeams& seams, QWidget* owner, const QString& text) {
  if (seams.MessageHook) return seams.MessageHook(text, true);
  return AskPlain(owner, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void Information(const DialogSeams& seams, QWidget* owner, const QString& text) {
  if (seams.MessageHook) {
    seams.MessageHook(text, false);
    return;
  }
  AskPlain(owner, QMessageBox::Information, text, QMessageBox::Ok);
}

QString ShowSaveDialog(const DialogSeams& seams, Settings& settings, QWidget* owner, const QString& filter,
                       const QString& title, const QString& name, int* filterIndex) {
  const QString cleaned = SaveName::CleanFileName(name);
  // "text|pattern|..." as the toolkit's "text (pattern);;..."
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
  QString path;
  int chosen = 1;
  if (seams.SaveHook) {
    path = seams.SaveHook(filter, title, cleaned);
  } else {
    QFileDialog dlg(owner, WindowText::LiteralTitle(title), settings.FolderPath);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The replace question is the caller's, with its own text.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters.value(0));
    // Picking a filter swaps the extension of the name already in the box, which would turn a
    // playlist called "Vol.2" into "Vol.m3u8"; the proposed name goes in after the filter.
    dlg.selectFile(cleaned);
    if (dlg.exec() == QDialog::Accepted) path = dlg.selectedFiles().value(0);
    chosen = std::max<int>(1, int(filters.indexOf(dlg.selectedNameFilter())) + 1);
  }
  if (filterIndex) *filterIndex = path.isEmpty() ? 0 : chosen;
  if (path.isEmpty()) return QString();
  settings.Set(&Settings::FolderPath, ModFileFind::FolderOf(path));
  return path;
}

}  // namespace frmMainDialogs
