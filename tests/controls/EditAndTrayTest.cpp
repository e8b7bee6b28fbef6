#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>

#include "ControlsTestUtil.h"
#include "controls/VirtualKey.h"
#include "controls/clsNotifyIcon.h"
#include "controls/clsTextEdit.h"

using namespace ctl;

namespace {
struct EditBox {
  QWidget top;
  PictureBox* box = new PictureBox(&top);
  clsTextEdit edit;
  std::vector<std::string> log;
  EditBox() {
    top.resize(300, 40);
    box->setGeometry(10, 10, 200, 20);
    edit.SetTargetPictureBox(box);
    edit.Create();
    top.show();
    QObject::connect(&edit, &clsTextEdit::Changed, [this] { log.push_back("Changed"); });
    QObject::connect(&edit, &clsTextEdit::EditGotFocus, [this] { log.push_back("Got"); });
    QObject::connect(&edit, &clsTextEdit::EditLostFocus, [this] { log.push_back("Lost"); });
    QObject::connect(&edit, &clsTextEdit::KeyDown,
                     [this](int k, int) { log.push_back("Key " + std::to_string(k)); });
  }
  void Key(int qtKey, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(edit.Edit(), &press);
  }
};
}  // namespace

TEST(clsTextEdit, FillsItsBoxAndFollowsResize) {
  EditBox e;
  EXPECT_EQ(e.edit.Edit()->geometry(), QRect(0, 0, 200, 20));
  e.box->resize(120, 18);
  EXPECT_EQ(e.edit.Edit()->geometry(), QRect(0, 0, 120, 18));
}

TEST(clsTextEdit, FocusSelectsAllAfterTheFocusChange) {
  EditBox e;
  e.edit.SetText("周杰倫");
  e.edit.Edit()->deselect();
  e.log.clear();
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(e.edit.Edit(), &in);
  EXPECT_EQ(e.log, (std::vector<std::string>{"Got"}));
  QApplication::processEvents();
  EXPECT_EQ(e.edit.Edit()->selectedText(), "周杰倫");
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(e.edit.Edit(), &out);
  EXPECT_EQ(e.log.back(), "Lost");
}

TEST(clsTextEdit, ChangedOncePerChangeAndKeysOnceEach) {
  EditBox e;
  e.edit.Edit()->setFocus();
  QApplication::processEvents();
  e.log.clear();
  e.Key(Qt::Key_A, "a");
  e.Key(Qt::Key_Return);  // the edit box passes Enter on to its parent: still one KeyDown
  e.Key(Qt::Key_Escape);
  e.edit.SetText("xyz");
  e.edit.SetText("xyz");  // no change, no event
  EXPECT_EQ(e.log, (std::vector<std::string>{"Key 65", "Changed", "Key 13", "Key 27", "Changed"}));
  EXPECT_EQ(e.edit.text(), "xyz");
}

TEST(clsTextEdit, KeyCodesAreTheSystemsKeyNumbers) {
  // Shifted symbols and lock keys once came out as the numbers of cursor keys (NumLock as Left,
  // '!' as Page Up), which an owner comparing key codes would act on.
  struct {
    int key;
    Qt::KeyboardModifiers mods;
    int want;
  } cases[] = {
      {Qt::Key_A, Qt::NoModifier, 0x41},           {Qt::Key_A, Qt::ShiftModifier, 0x41},
      {Qt::Key_7, Qt::NoModifier, 0x37},           {Qt::Key_Return, Qt::NoModifier, 0x0D},
      {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},   {Qt::Key_Escape, Qt::NoModifier, 0x1B},
      {Qt::Key_Up, Qt::NoModifier, 0x26},          {Qt::Key_Delete, Qt::NoModifier, 0x2E},
      {Qt::Key_F2, Qt::NoModifier, 0x71},          {Qt::Key_Space, Qt::NoModifier, 0x20},
      {Qt::Key_Exclam, Qt::ShiftModifier, '1'},    {Qt::Key_Percent, Qt::ShiftModifier, '5'},
      {Qt::Key_Ampersand, Qt::ShiftModifier, '7'}, {Qt::Key_ParenLeft, Qt::ShiftModifier, '9'},
      {Qt::Key_Apostrophe, Qt::NoModifier, 0xDE},  {Qt::Key_Underscore, Qt::ShiftModifier, 0xBD},
      {Qt::Key_Minus, Qt::NoModifier, 0xBD},       {Qt::Key_5, Qt::KeypadModifier, 0x65},
      {Qt::Key_NumLock, Qt::NoModifier, 0x90},     {Qt::Key_ScrollLock, Qt::NoModifier, 0x91},
      {Qt::Key_Meta, Qt::NoModifier, 0x5B},        {Qt::Key_Print, Qt::NoModifier, 0x2C},
      {Qt::Key_VolumeUp, Qt::NoModifier, 0},       {Qt::Key_Adiaeresis, Qt::NoModifier, 0},
  };
  for (const auto& c : cases) {
    const QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
    EXPECT_EQ(VirtualKeyOf(&e), c.want) << std::hex << c.key;
  }
}

TEST(clsNotifyIcon, TipIsCutTo127Utf16Units) {
  clsNotifyIcon icon;
  QWidget form;
  icon.IconInit(&form);
  struct {
    QString in;
    int units;
  } cases[] = {
      {QString(200, 'a'), 127},
      {QString(127, QChar(0x6B4C)), 127},
      {QString("Sonvale\r\n") + QString(150, QChar(0x6B4C)), 127},
      {QString(126, 'a') + QString::fromUcs4(U"\U0001F3B5"), 126},  // no half of a surrogate pair
      {"short", 5},
      {QString("Sonvale") + QChar(0) + "hidden", 7},  // the shell stops at the first zero
  };
  for (const auto& c : cases) {
    icon.IconTip(c.in);
    EXPECT_EQ(icon.Tip().size(), c.units);
    EXPECT_TRUE(c.in.startsWith(icon.Tip()));
  }
}

TEST(clsNotifyIcon, PressesAndNoTrayAreHarmless) {
  clsNotifyIcon icon;
  QWidget form;
  icon.IconInit(&form);
  std::vector<std::string> log;
  QObject::connect(&icon, &clsNotifyIcon::LButtonDown, [&] { log.push_back("L"); });
  QObject::connect(&icon, &clsNotifyIcon::RButtonDown, [&] { log.push_back("R"); });
  emit icon.Tray()->activated(QSystemTrayIcon::Context);
  emit icon.Tray()->activated(QSystemTrayIcon::Trigger);
  emit icon.Tray()->activated(QSystemTrayIcon::MiddleClick);
  emit icon.Tray()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(log, (std::vector<std::string>{"R", "L"}));
  icon.IconAdd();  // the offscreen platform has no tray
  EXPECT_EQ(icon.Shown(), QSystemTrayIcon::isSystemTrayAvailable());
  icon.IconDelete();
  EXPECT_FALSE(icon.Shown());
}
