#pragma once
// The player in a program folder of its own, driven through synthesized input on its real
// widgets. Pickers and menus are answered the way a user would answer them: the menu hook picks
// an entry by its text, the folder picker is filled in and confirmed.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "app/Settings.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "controls/ModMenu.h"
#include "controls/PictureBox.h"
#include "controls/clsListViewControl.h"
#include "controls/clsNotifyIcon.h"
#include "controls/clsProgress.h"
#include "controls/clsTextEdit.h"
#include "info/modLrc.h"
#include "model/clsItem.h"
#include "support/MenuEntry.h"
#include "windows/ProgramFolderTest.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmMainDialogs.h"
#include "windows/frmPlayList.h"

// Lyrics are read on a thread of their own and shown as soon as they are read: a test that plays a
// song with lyrics waits for them (a few milliseconds, more on a busy machine).
inline void WaitForLyrics(frmMain& w) {
  (void)QTest::qWaitFor([&w] { return w.Lyrics().LrcLoaded; }, 5000);
}

namespace e2e {

// The song area as the screen shows it, once the window has painted what is pending.
inline QImage Shown(frmMain& w) {
  QTest::qWait(20);
  QWidget* area = w.SongArea();
  const QPoint at = area->mapTo(&w, QPoint(0, 0));
  return w.screen()->grabWindow(w.winId(), at.x(), at.y(), area->width(), area->height()).toImage();
}

// Rows y0 .. y1 - 1 hold text: some pixel far brighter than the lyric background.
inline bool Lit(const QImage& img, int y0, int y1) {
  for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) > 150) return true;
    }
  return false;
}

inline void CopyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    const QString dst = to + src.mid(from.size());
    if (it.fileInfo().isDir())
      QDir().mkpath(dst);
    else
      QFile::copy(src, dst);
  }
}

inline void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, held, mods);
  QApplication::sendEvent(w, &e);
}

inline void Click(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Send(w, QEvent::MouseButtonPress, p, b, b, mods);
  Send(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton, mods);
}

inline void Click(QWidget* w) { Click(w, w->rect().center()); }

inline void DoubleClick(QWidget* w, QPoint p) {
  Click(w, p);
  Send(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
  Send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// Press at `from`, move in steps to `to` (in `w`'s coordinates, possibly outside it), release.
inline void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 6; ++i)
    Send(w, QEvent::MouseMove, from + (to - from) * i / 6, Qt::NoButton, Qt::LeftButton, mods);
  Send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
}

// Addresses dropped on a list, as a file manager drops them.
inline void DropUrls(QWidget* target, const QList<QUrl>& urls) {
  QMimeData mime;
  mime.setUrls(urls);
  const QPointF at = target->rect().center();
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

// Files dragged from a file manager and dropped on a list.
inline void DropFiles(QWidget* target, const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  DropUrls(target, urls);
}

// Every following menu is answered with the entry of this text (dismissed when it has none).
inline void AnswerMenus(frmMain& w, const QString& text) {
  w.Menu().SetShowHook([text](QMenu* m) { return IdOf(m, text); });
}

// The next modal file dialog opens on `folder` and is confirmed with its accept button.
inline void AnswerFolderDialog(const QString& folder) {
  auto* poll = new QTimer(qApp);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, folder] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    poll->stop();
    poll->deleteLater();
    dlg->setDirectory(folder);
    if (auto* box = dlg->findChild<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Open))
        if (ok->isEnabled()) return QTest::mouseClick(ok, Qt::LeftButton);
    QMetaObject::invokeMethod(dlg, "accept");
  });
  poll->start();
}

class Player : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    QDir().mkpath(root + "/Plugin");
    for (const QString& dll : QDir(SV_PLUGIN_DIR).entryList({"*.dll"}, QDir::Files))
      QFile::link(QString(SV_PLUGIN_DIR) + "/" + dll, root + "/Plugin/" + dll);
    CopyTree(QStringLiteral(SV_TEST_DATA "/e2e"), root);
    // The settings are read again now that the fixture's Setting.ini is there.
    settings.Load(root + "/Setting.ini");
  }

  std::unique_ptr<frmMain> Start() {
    auto w = std::make_unique<frmMain>(settings);
    EXPECT_TRUE(w->ok());
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  // The exit button, as the user quits.
  static void Exit(std::unique_ptr<frmMain>& w) {
    Click(w->Button(10));
    EXPECT_FALSE(w->isVisible());
    w.reset();
  }

  static frmPlayList* Page(frmMain& w) { return w.PlayList()->Active(); }
  static clsListViewControl* List(frmMain& w) { return Page(w)->ListWindow(); }
  static QWidget* Rows(frmMain& w) { return List(w)->viewport(); }
  static QPoint RowPoint(frmMain& w, int row) {
    return List(w)->GetItemRect(row).topLeft() + QPoint(30, List(w)->RowHeight() / 2);
  }
  static QString FileAt(frmMain& w, int row) {
    ItemPtr e = Page(w)->List().ArrItem(row);
    return e ? QFileInfo(e->File).fileName() : QString();
  }
  static QStringList Files(frmPlayList* page) {
    QStringList out;
    for (int i = 0; i < page->List().ListCount(); ++i)
      out << QFileInfo(page->List().ArrItem(i)->File).fileName();
    return out;
  }
  static int Playing(frmMain& w) { return Page(w)->List().IndexOfPlaying(); }
  static bool StreamActive(frmMain& w) {
    return w.audio().Library().ChannelIsActive(w.audio().CurrentStream) != AudioLibrary::Stopped;
  }
  // The tab strip: the centre of tab `i`.
  static QPoint TabPoint(frmMain& w, int i) {
    const double per = double(w.Tabs()->width()) / w.PlayList()->Count();
    return QPoint(int(per * i + per / 2), w.Tabs()->height() / 2);
  }

  // The main menu's "加入資料夾" with the folder picker answered.
  void AddFolder(frmMain& w, const QString& folder) {
    AnswerMenus(w, QStringLiteral("加入資料夾"));
    AnswerFolderDialog(folder);
    Click(w.Button(7));
    w.Menu().SetShowHook({});
  }
};

}  // namespace e2e
