// The display platform asked for before the toolkit starts.

#include <gtest/gtest.h>

#include "app/DisplayPlatform.h"

TEST(DisplayPlatform, AWaylandSessionGetsWaylandUnlessTheUserChoseAPlatform) {
  struct Case {
    const char* chosen;
    const char* waylandDisplay;
    const char* asked;  // empty: the toolkit's own choice stands
  } cases[] = {
      {"", "wayland-0", "wayland;xcb"},
      {"", "/run/user/1000/wayland-1", "wayland;xcb"},
      {"", "", ""},              // X11 alone
      {"xcb", "wayland-0", ""},  // the user's choice wins
      {"offscreen", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DisplayPlatform::Choose(c.chosen, c.waylandDisplay), QByteArray(c.asked))
        << c.chosen << " / " << c.waylandDisplay;
}
