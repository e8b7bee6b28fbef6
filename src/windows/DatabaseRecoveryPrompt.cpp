#include "windows/DatabaseRecoveryPrompt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "storage/ModDatabase.h"
#include "windows/IMainWindow.h"

namespace DatabaseRecoveryPrompt {

QString Text(const ModDatabase::Startup& found) {
  using Found = ModDatabase::Startup::Found;
  if (found.State == Found::Whole) return QString();
  const int backupSongs = found.HasBackup ? ModDatabase::SongCount(found.Backup) : 0;
  QString text;
  if (found.State == Found::Missing) {
    text = QCoreApplication::translate("DatabaseRecoveryPrompt",
                                       "找不到播放清單檔案，只找到上次完整的備份（%1 首歌），備份保留著。")
               .arg(backupSongs);
  } else {
    text = QCoreApplication::translate("DatabaseRecoveryPrompt", "播放清單檔案已損壞，只讀到 %1 首歌。")
               .arg(ModDatabase::SongCount(found.Loaded));
    if (!found.DamagedCopy.isEmpty())
      text += QCoreApplication::translate("DatabaseRecoveryPrompt", "\n損壞的檔案已保留為 %1。")
                  .arg(QFileInfo(found.DamagedCopy).fileName());
    if (found.HasBackup)
      text += QCoreApplication::translate("DatabaseRecoveryPrompt", "\n上次完整的備份（%1 首歌）也保留著。")
                  .arg(backupSongs);
  }
  if (found.HasBackup)
    text += QCoreApplication::translate("DatabaseRecoveryPrompt",
                                        "\n\n按「%1」回到上次完整的備份，按「%2」用現在讀到的歌曲繼續。")
                .arg(QCoreApplication::translate("DatabaseRecoveryPrompt", "全部還原"),
                     QCoreApplication::translate("DatabaseRecoveryPrompt", "繼續"));
  return text;
}

QMessageBox* Show(QWidget* owner, const ModDatabase::Startup& found, std::function<void()> restore) {
  const QString text = Text(found);
  if (text.isEmpty()) return nullptr;
  auto* box = new QMessageBox(QMessageBox::Warning, AppTitleText(), text, QMessageBox::NoButton, owner);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  QPushButton* back = found.HasBackup
                          ? box->addButton(QCoreApplication::translate("DatabaseRecoveryPrompt", "全部還原"),
                                           QMessageBox::AcceptRole)
                          : nullptr;
  QPushButton* goOn =
      box->addButton(QCoreApplication::translate("DatabaseRecoveryPrompt", "繼續"), QMessageBox::RejectRole);
  box->setDefaultButton(goOn);
  box->setEscapeButton(goOn);
  QObject::connect(box, &QMessageBox::buttonClicked, box,
                   [back, restore = std::move(restore)](QAbstractButton* b) {
                     if (b && b == back && restore) restore();
                   });
  // After the window's own start, so that the message stands in front of it.
  QTimer::singleShot(0, box, [box] { box->open(); });
  return box;
}

}  // namespace DatabaseRecoveryPrompt
