// The two programs' own options, as a shell or a package check runs them.

#include "DesktopSupport.h"

namespace {

class ProgramOptions : public desktop::PlayerCopy {};

TEST_F(ProgramOptions, VersionHelpAndAWrongOption) {
  struct Case {
    QString program;
    QStringList args;
    int exit;
    QString out;  // the start of stdout
    int lines;    // of stdout; -1: any
  } cases[] = {
      {root + "/sonvale", {"--version"}, 0, "sonvale ", 1},
      {SV_BIN_DIR "/sonvale-cli", {"--version"}, 0, "sonvale-cli ", 1},
      {root + "/sonvale", {"--help"}, 0, "usage: sonvale [--help] [--version] [PATH...]", -1},
      {root + "/sonvale", {"--bogus"}, 2, QString(), -1},
  };
  for (const Case& c : cases) {
    int code = -1;
    const QString out = Run(c.program, c.args, &code);
    EXPECT_EQ(code, c.exit) << c.args.join(' ').toStdString();
    EXPECT_TRUE(out.startsWith(c.out)) << c.args.join(' ').toStdString() << ": " << out.toStdString();
    if (c.lines >= 0) {
      EXPECT_EQ(out.count('\n') + 1, c.lines) << out.toStdString();
    }
  }
  EXPECT_FALSE(QFile::exists(root + "/sonvale.lock")) << "options alone start no player";
  EXPECT_FALSE(QFile::exists(root + "/Database.db"));
}

}  // namespace
