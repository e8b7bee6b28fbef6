#include <gtest/gtest.h>

#include "app/CommandLine.h"

using Action = CommandLine::Action;

TEST(CommandLine, PathsBecomeAbsoluteAgainstTheCallersFolder) {
  const CommandLine c = CommandLine::Parse({"song.mp3", "../list.m3u8", "/abs/dir/", "./sub//x.cue", "--",
                                            "-dash.mp3", "--version", "file:///m/a%20b.flac"},
                                           "/home/u/music");
  EXPECT_EQ(c.action, Action::Run);
  EXPECT_EQ(c.paths,
            (QStringList{"/home/u/music/song.mp3", "/home/u/list.m3u8", "/abs/dir", "/home/u/music/sub/x.cue",
                         "/home/u/music/-dash.mp3", "/home/u/music/--version", "/m/a b.flac"}));
}

TEST(CommandLine, HelpVersionAndWrongOptions) {
  struct Case {
    QStringList args;
    Action want;
  } cases[] = {
      {{}, Action::Run},
      {{"--help"}, Action::Help},
      {{"-h", "a.mp3"}, Action::Help},
      {{"--version"}, Action::Version},
      {{"--version", "--help"}, Action::Help},
      {{"--bogus"}, Action::Error},
      {{"--bogus", "--version"}, Action::Version},  // asked for the version: it is given
      {{"-"}, Action::Run},                         // a file named "-" is a path
  };
  for (const Case& c : cases) {
    const CommandLine r = CommandLine::Parse(c.args, "/w");
    EXPECT_EQ(r.action, c.want) << c.args.join(' ').toStdString();
    if (r.action == Action::Error) {
      EXPECT_TRUE(r.error.contains("--bogus"));
    }
  }
  EXPECT_TRUE(CommandLine::VersionLine("sonvale").startsWith("sonvale "));
  EXPECT_FALSE(CommandLine::VersionLine("sonvale").contains('\n'));
}
