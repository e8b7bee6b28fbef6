#pragma once
// A program folder of its own for each test of the main window (Setting.ini and Database.db start
// absent), and every test hook of the window put back afterwards.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/Settings.h"
#include "audio/ModBass.h"
#include "windows/frmMainDialogs.h"

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    settings.Load(root + "/Setting.ini");
  }

  QTemporaryDir dir;
  QString root;
  Settings settings;
};
