#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/DataFolders.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"

namespace {

constexpr uid_t kNobody = 65534;

void Touch(const QString& path, const QByteArray& text = {}) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
  f.write(text);
}

QString ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

int Mode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Where the data goes, as "portable|settings|data|cache". Root may write into any folder, so
// where the test runs as root the rule is asked by a child that has become nobody.
QString Where(const QString& exe, const QProcessEnvironment& env, bool asNobody) {
  auto describe = [&] {
    const DataFolders f = DataFolders::Locate(exe, env);
    return QStringList{f.portable() ? "portable" : "xdg", f.settingsFolder(), f.dataFolder(), f.cacheFolder()}
        .join('|');
  };
  if (!asNobody || ::geteuid() != 0) return describe();
  int fds[2];
  if (::pipe(fds) != 0) return QStringLiteral("<no pipe>");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    const QByteArray text = describe().toUtf8();
    const bool ok = ::write(fds[1], text.constData(), size_t(text.size())) == text.size();
    ::_exit(ok ? 0 : 3);
  }
  ::close(fds[1]);
  QByteArray text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString::fromUtf8(text)
                                                       : QStringLiteral("<child failed>");
}

}  // namespace

TEST(DataFolders, WhereTheDataLives) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString root = tmp.path();
  // The unprivileged child must reach the folders.
  ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
  const QString home = root + "/home";

  struct Case {
    const char* name;
    const char* holds;  // file in the program folder, or ""
    bool readOnly;
    QStringList env;  // NAME=value; HOME is always set
    QString expected;
  };
  const QString xdgDefault =
      "xdg|" + home + "/.config/sonvale|" + home + "/.local/share/sonvale|" + home + "/.cache/sonvale";
  const Case cases[] = {
      {"settings beside the program", "Setting.ini", false, {}, "portable|@|@|@/Cache"},
      {"database beside the program",
       "Database.db",
       false,
       {"XDG_CONFIG_HOME=/elsewhere"},
       "portable|@|@|@/Cache"},
      {"empty program folder", "", false, {}, xdgDefault},
      {"read-only program folder with settings", "Setting.ini", true, {}, xdgDefault},
      {"XDG variables set",
       "",
       false,
       {"XDG_CONFIG_HOME=/c", "XDG_DATA_HOME=/d/", "XDG_CACHE_HOME=/k"},
       "xdg|/c/sonvale|/d/sonvale|/k/sonvale"},
      // The XDG rule: an empty or relative value is ignored.
      {"XDG variables empty or relative",
       "",
       false,
       {"XDG_CONFIG_HOME=", "XDG_DATA_HOME=rel/data", "XDG_CACHE_HOME=./k"},
       xdgDefault},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString program = root + "/prog" + QString::number(n++);
    ASSERT_TRUE(QDir().mkpath(program));
    if (*c.holds) Touch(program + "/" + c.holds);
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), c.readOnly ? 0555 : 0777), 0);
    QProcessEnvironment env;
    env.insert("HOME", home);
    for (const QString& kv : c.env) env.insert(kv.section('=', 0, 0), kv.section('=', 1));
    QString expected = c.expected;
    expected.replace(QLatin1Char('@'), program);
    EXPECT_EQ(Where(program + "/sonvale", env, true).toStdString(), expected.toStdString()) << c.name;
    ::chmod(QFile::encodeName(program).constData(), 0755);
  }
}

TEST(DataFolders, PrepareMakesPrivateFoldersAndCopiesTheDefaultsOnce) {
  QTemporaryDir tmp;
  const QString root = tmp.path();
  // An installed layout: bin/sonvale beside share/sonvale/Setting.ini.
  Touch(root + "/usr/share/sonvale/Setting.ini", "[Setting]\nSavedVolume=10000\n");
  ASSERT_EQ(::chmod(QFile::encodeName(root + "/usr/share/sonvale/Setting.ini").constData(), 0444), 0);
  ASSERT_TRUE(QDir().mkpath(root + "/usr/bin"));
  QProcessEnvironment env;
  env.insert("HOME", root + "/home");
  const DataFolders f = DataFolders::Locate(root + "/usr/bin/sonvale", env);
  ASSERT_FALSE(f.portable());
  EXPECT_EQ(f.defaultSettingsPath(), root + "/usr/share/sonvale/Setting.ini");

  ASSERT_TRUE(f.Prepare());
  for (const QString& made :
       {root + "/home/.config", f.settingsFolder(), root + "/home/.local/share", f.dataFolder()})
    EXPECT_EQ(Mode(made), 0700) << qPrintable(made);
  EXPECT_FALSE(QFileInfo::exists(f.cacheFolder()));  // made by whoever first caches something
  EXPECT_EQ(ReadAll(f.settingsPath()), "[Setting]\nSavedVolume=10000\n");
  EXPECT_EQ(Mode(f.settingsPath()), 0600);  // writable although the installed one is not

  // The user's own settings are never replaced, and a folder that exists keeps its mode.
  Touch(f.settingsPath(), "[Setting]\nSavedVolume=5\n");
  ASSERT_EQ(::chmod(QFile::encodeName(f.dataFolder()).constData(), 0750), 0);
  ASSERT_TRUE(f.Prepare());
  EXPECT_EQ(ReadAll(f.settingsPath()), "[Setting]\nSavedVolume=5\n");
  EXPECT_EQ(Mode(f.dataFolder()), 0750);

  // Without a default file the first start has no Setting.ini; a folder that cannot be made fails.
  QProcessEnvironment bare;
  bare.insert("HOME", root + "/home2");
  const DataFolders plain = DataFolders::Locate(root + "/elsewhere/bin/sonvale", bare);
  ASSERT_TRUE(plain.Prepare());
  EXPECT_FALSE(QFileInfo::exists(plain.settingsPath()));
  Touch(root + "/file");
  bare.insert("XDG_DATA_HOME", root + "/file/below-a-file");
  EXPECT_FALSE(DataFolders::Locate(root + "/elsewhere/bin/sonvale", bare).Prepare());
}

TEST(DataFolders, PluginFoldersOfABuildAPortableCopyAndAnInstallation) {
  QTemporaryDir tmp;
  const QString root = tmp.path();
  QProcessEnvironment env;
  env.insert("HOME", root + "/home");
  const QString own = root + "/home/.local/share/sonvale/Plugin";

  ASSERT_TRUE(QDir().mkpath(root + "/build/bin/Plugin"));
  EXPECT_EQ(DataFolders::Locate(root + "/build/bin/sonvale", env).pluginFolders(),
            QStringList({root + "/build/bin/Plugin", own}));

  ASSERT_TRUE(QDir().mkpath(root + "/opt/x/lib/sonvale/Plugin"));
  ASSERT_TRUE(QDir().mkpath(root + "/opt/x/bin"));
  EXPECT_EQ(DataFolders::Locate(root + "/opt/x/bin/sonvale", env).pluginFolders(),
            QStringList({root + "/opt/x/lib/sonvale/Plugin", own}));

  // A portable copy's own folder is the one beside it, named once.
  Touch(root + "/build/bin/Setting.ini");
  EXPECT_EQ(DataFolders::Locate(root + "/build/bin/sonvale", env).pluginFolders(),
            QStringList({root + "/build/bin/Plugin"}));
}

TEST(DataFolders, APluginNameIsLoadedFromTheFirstFolderThatHoldsIt) {
  QTemporaryDir installed, own;
  const QString plugins = QStringLiteral(SV_PLUGIN_DIR);
  ASSERT_TRUE(QFile::copy(plugins + "/flac.dll", installed.filePath("flac.dll")));
  // The user's copy of the same name (here another plug-in under it) is left out; a new name loads.
  ASSERT_TRUE(QFile::copy(plugins + "/ffmpeg.dll", own.filePath("FLAC.dll")));
  ASSERT_TRUE(QFile::copy(plugins + "/ffmpeg.dll", own.filePath("mine.dll")));
  ModBass::LoadPlugins(QStringList{installed.path(), own.path()});
  const QString p = ModBass::SupportedExtPattern;
  EXPECT_EQ(p.count(QStringLiteral("|flac")), 1) << qPrintable(p);
  EXPECT_EQ(p.count(QStringLiteral("|opus")), 1) << qPrintable(p);
  EXPECT_TRUE(p.startsWith(QStringLiteral("mp2|mp3|ogg|wav|flac|"))) << qPrintable(p);
}
