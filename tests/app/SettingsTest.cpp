#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "app/Settings.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray Utf16(const QString& text, bool bigEndian) {
  QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
  for (QChar c : text) {
    const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
    if (bigEndian)
      out.append(hi).append(lo);
    else
      out.append(lo).append(hi);
  }
  return out;
}

void ExpectSame(const Settings& a, const Settings& b, const Settings::Key& k) {
  if (k.whole) {
    EXPECT_EQ(a.*k.whole, b.*k.whole) << k.name;
  } else if (k.real) {
    EXPECT_EQ(a.*k.real, b.*k.real) << k.name;
  } else {
    EXPECT_EQ(a.*k.text, b.*k.text) << k.name;
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("Setting.ini");
  }
  QTemporaryDir dir;
  QString path;
};

}  // namespace

// The file after each kind of write is what the profile functions made of it: one line replaced
// or added at the end of its section, every other line (comments, unknown keys and sections,
// blank lines) kept, CR LF line ends, UTF-8.
TEST_F(SettingsFile, WritesChangeOneLineAndKeepTheRest) {
  const QByteArray music = QString("播放").toUtf8();
  struct Case {
    const char* what;
    QByteArray before;  // empty: no file
    std::function<void(Settings&)> change;
    QByteArray after;
  } cases[] = {
      {"no file",
       {},
       [](Settings& s) { s.Set(&Settings::SavedVolume, 7500); },
       "[Setting]\r\nSavedVolume=7500\r\n"},
      {"unknown keys and sections, LF",
       "; comment\n[Setting]\nLoopIndex=3\nSavedVolume=100\nMine=x\n\n[Windows]\nWidth=9000\n[Other]\nK=1\n",
       [](Settings& s) {
         s.Set(&Settings::SavedVolume, 2);
         s.Set(&Settings::Top, -15.0);
         s.Set(&Settings::FolderPath, QString("播放"));
       },
       "; comment\r\n[Setting]\r\nLoopIndex=3\r\nSavedVolume=2\r\nMine=x\r\nFolderPath=" + music +
           "\r\n\r\n[Windows]\r\nWidth=9000\r\nTop=-15\r\n[Other]\r\nK=1\r\n"},
      {"CR LF, no final line end", "[Setting]\r\nVis=0\r\n[X]\r\ny=2",
       [](Settings& s) { s.Toggle(&Settings::Vis); }, "[Setting]\r\nVis=1\r\n[X]\r\ny=2\r\n"},
      {"UTF-16", Utf16(QStringLiteral("[Setting]\r\nFolderPath=/音樂/\r\nVis=1\r\nNul=a\0b\r\n"), true),
       [](Settings& s) { s.Set(&Settings::Vis, 2); },
       QStringLiteral("[Setting]\r\nFolderPath=/音樂/\r\nVis=2\r\nNul=a b\r\n").toUtf8()},
      {"a line break in a value",
       {},
       [](Settings& s) { s.Set(&Settings::FolderPath, QString("/music\r\n[Setting]\nSavedVolume=9999")); },
       "[Setting]\r\nFolderPath=/music\r\n"},
      {"fractions and whole numbers",
       {},
       [](Settings& s) {
         s.Set(&Settings::ReplayGainPreamp, 2.5);
         s.Set(&Settings::ResumeByte, 1764000.0);
       },
       "[Setting]\r\nReplayGainPreamp=2.5\r\nResumeByte=1764000\r\n"},
      {"a key named at run time, in a section of its own", "[Setting]\r\nVis=1\r\n[DesktopLyrics]\r\nA=1\r\n",
       [](Settings& s) {
         s.SetSectionValue("DesktopLyrics", "1920x1080", "10,20\n[Setting]\nVis=0");
         s.SetSectionValue("DesktopLyrics", "A", "2");
       },
       "[Setting]\r\nVis=1\r\n[DesktopLyrics]\r\nA=2\r\n1920x1080=10,20\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(path);
    if (!c.before.isEmpty()) WriteAll(path, c.before);
    Settings s;
    s.Load(path);
    c.change(s);
    EXPECT_EQ(ReadAll(path), c.after);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Setting.ini"}) << "no temporary file";
    // What was written reads back as the same values.
    Settings again;
    again.Load(path);
    for (const Settings::Key& k : Settings::Table()) ExpectSame(again, s, k);
  }
}

TEST_F(SettingsFile, MissingKeysTakeTheValuesAFirstStartBeginsWith) {
  // The installation's Setting.ini is what a first start copies; an empty file or a missing key
  // must play the same way (full volume, the list playing on), not silently.
  Settings shipped;
  shipped.Load(SV_SHARE_DIR "/sonvale/Setting.ini");
  WriteAll(path, "");
  Settings empty;
  empty.Load(path);
  for (const Settings::Key& k : Settings::Table()) ExpectSame(empty, shipped, k);
  EXPECT_EQ(empty.SavedVolume, 10000);
  EXPECT_EQ(empty.LoopIndex, 3);
  EXPECT_EQ(empty.Vis, 1);
  EXPECT_EQ(empty.CodePage, "auto");  // a missing key detects the encoding of each text
  EXPECT_EQ(empty.Width, 3500);
  EXPECT_EQ(empty.Top, 100.0);
  EXPECT_EQ(ReadAll(path), "") << "reading writes nothing";
}

TEST_F(SettingsFile, ValuesAreReadAsBeforeAndKeptInTheirRange) {
  WriteAll(path,
           "[setting]\nSAVEDVOLUME=20000\nloopindex=7\nVis=abc\nReplayGainPreamp=-35\nCodePage=936\n"
           "[Windows]\nTop=12.5xyz\n");
  Settings s;
  s.Load(path);
  EXPECT_EQ(s.SavedVolume, 10000);
  EXPECT_EQ(s.LoopIndex, 7) << "a mode above shuffle stays what it is";
  EXPECT_EQ(s.Vis, 0) << "present but not a number reads 0, as before";
  EXPECT_EQ(s.ReplayGainPreamp, -20.0);
  EXPECT_EQ(s.CodePage, "CP936");
  EXPECT_EQ(s.Top, 12.5);
  EXPECT_FALSE(s.Set(&Settings::ReplayGainPreamp, std::nan("")));
  s.Set(&Settings::SavedVolume, -5);
  EXPECT_EQ(s.SavedVolume, 0);
}

TEST_F(SettingsFile, TagCapitalsAreKeptUnlessTheFileTurnsThemOff) {
  const struct {
    QByteArray file;
    int keep;
  } cases[] = {
      {"[Setting]\nKeepTagCase=0\n", 0},
      {"[Setting]\nVis=1\n", 1},  // a key the file lacks is on, after a file that had it off
      {"", 1},
      {"[Setting]\nKeepTagCase=1\n", 1},
  };
  Settings s;
  for (const auto& c : cases) {
    WriteAll(path, c.file);
    s.Load(path);
    EXPECT_EQ(s.KeepTagCase, c.keep) << c.file.constData();
  }
}

TEST_F(SettingsFile, ChangedIsSignalledOnceForEachChangedValue) {
  Settings s;
  s.Load(path);
  QStringList changed;
  QObject::connect(&s, &Settings::Changed, [&changed](const QString& key) { changed << key; });
  s.Toggle(&Settings::MSN);
  s.Set(&Settings::MSN, 1);  // the same value: written, not signalled
  s.Set(&Settings::OutputDevice, QString("hw:1"));
  EXPECT_EQ(changed, (QStringList{"MSN", "OutputDevice"}));
  EXPECT_EQ(s.IniRead("SETTING", "msn", "x"), "1");
  EXPECT_EQ(s.IniRead("Setting", "None", "dflt"), "dflt");
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsKeptBeforeANewOneIsWritten) {
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"larger than any settings file",
       [this] {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         ASSERT_TRUE(f.resize(17 * 1024 * 1024));
       }},
      {"a FIFO", [this] { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::System))
      QFile::remove(dir.filePath(f));
    c.make();
    const qint64 size = QFileInfo(path).size();
    Settings s;
    s.Load(path);
    ASSERT_FALSE(s.keptDamaged().isEmpty());
    EXPECT_TRUE(QFileInfo(s.keptDamaged()).fileName().startsWith("Setting.ini.damaged-"));
    EXPECT_EQ(QFileInfo(s.keptDamaged()).size(), size) << "kept whole";
    EXPECT_EQ(s.SavedVolume, 10000);
    EXPECT_TRUE(s.Set(&Settings::SavedVolume, 5000));
    EXPECT_EQ(ReadAll(path), "[Setting]\r\nSavedVolume=5000\r\n");
  }
}

TEST_F(SettingsFile, AWriteIntoAMissingFolderFailsAndKeepsTheValue) {
  Settings s;
  s.Load(dir.filePath("no/such/folder/Setting.ini"));
  EXPECT_FALSE(s.Set(&Settings::Vis, 0));
  EXPECT_EQ(s.Vis, 0);
  Settings unsaved;  // never loaded: nothing to write to
  EXPECT_FALSE(unsaved.Toggle(&Settings::KaraOK));
  EXPECT_EQ(unsaved.KaraOK, 1);
}
