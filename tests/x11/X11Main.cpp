// The X tests' own start: a private X server with a window manager before the toolkit starts, so
// that the player's windows meet a real X session.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstring>

#include "X11Session.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("HOME", home.path().toLocal8Bit());
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) qunsetenv(name);
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  std::unique_ptr<X11Session> session;
  if (!listing) session = std::make_unique<X11Session>();
  // The tests skip, saying why, where there is no X session to be had.
  if (session && session->Ready()) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (!session->HasWindowManager()) qputenv("SV_X11_NO_WM", "1");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SV_X11_WHY", session ? session->Why().toUtf8() : QByteArray("listing only"));
  }
  ::testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
