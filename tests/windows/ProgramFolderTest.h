#pragma once
// A program folder of its own for each test of the main window (Setting.ini and Database.db start
// absent), and every test hook of the window put back afterwards.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "audio/ModBass.h"
#include "controls/ModMenu.h"
#include "controls/clsNotifyIcon.h"
#include "platform/ModSetting.h"
#include "windows/frmMainDialogs.h"

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    ModSetting::Startup(root + "/sonvale");
    ModBass::CurrentStream = 0;
  }
  void TearDown() override {
    ModMenu::SetShowHook({});
    frmMainDialogs::MessageHook = {};
    frmMainDialogs::SaveHook = {};
    clsNotifyIcon::AvailableHook = {};
    clsNotifyIcon::VisibleHook = {};
    QDir::setCurrent(QDir::tempPath());
  }

  QTemporaryDir dir;
  QString root;
};
