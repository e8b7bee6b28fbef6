#pragma once
// Every key of Setting.ini the player reads, as typed members under the keys' own names, and the
// one table below that binds each member to its section, key, default and range. A value changed
// through Set or Toggle is written to the file at once (one line replaced, every other line kept)
// and announced by Changed. Made once in main and handed to whoever reads or changes a setting.

#include <QObject>
#include <QString>
#include <climits>
#include <span>

#include "platform/IniFile.h"
#include "platform/LegacyText.h"

class Settings : public QObject {
  Q_OBJECT
 public:
  // The members start with the table's defaults: the values a first start begins with.
  explicit Settings(QObject* parent = nullptr);

  // [Setting]
  int SavedVolume;  // 0..10000
  int LoopIndex;    // PlayMode
  int MSN;          // 1: a desktop notification for each song
  int Vis;          // 1: the spectrum over the seek bar
  int KaraOK;       // 1: lyrics highlighted word by word
  int LrcTraditional;
  int IndexEQ;
  QString FolderPath;  // where the file pickers open
  int ReplayGain;      // 0 off, 1 track, 2 album
  double ReplayGainPreamp;
  QString OutputDevice;  // empty: the system's default
  int Resume;            // 1: the playing song is opened again, paused, at the next start
  int ResumeList;
  int ResumeRow;
  double ResumeByte;
  // Legacy code page of text without a byte-order mark that is not valid UTF-8: "auto" (the
  // default, also for an empty value) tells it from each text's bytes; a code page name forces
  // that one ("CP" + number when the file gives a bare number).
  QString CodePage;
  int KeepTagCase;      // 1: album, artist and title as the tags write them
  int ShowTranslation;  // 1: the translations of bilingual lyrics beneath their lines
  int DesktopLyrics;    // 1: the desktop lyrics window open
  // The window's language: "auto" (the session's), "zh_TW", "zh_CN" or "en"; read at start.
  QString Language;
  // [Windows]: the window placement in twips, and 1 when the window was maximised over it.
  int Width;
  int Height;
  double Top;
  double Left;
  int Maximized;

  // One row of the table. Exactly one of the three member pointers is set.
  struct Key {
    const char* section;
    const char* name;
    int Settings::*whole = nullptr;
    double Settings::*real = nullptr;
    QString Settings::*text = nullptr;
    double fallback = 0;  // the default of a number
    double low = INT_MIN, high = INT_MAX;
    const char* fallbackText = "";
  };
  static std::span<const Key> Table();

  // Reads `path` (Setting.ini); a missing file or key takes the default. A file that is there but
  // cannot be read (too large, not a regular file, no permission) is first moved aside as
  // `path.damaged-YYYYMMDD-HHMMSS`, so that the next write does not replace what it held.
  void Load(const QString& path);
  QString path() const { return m_path; }
  // The folder that holds Setting.ini: the base of relative lookups.
  QString folder() const;
  // Where a damaged file was kept by Load; empty when none was.
  QString keptDamaged() const { return m_keptDamaged; }

  // Stores a value (clamped to its range) and writes it to the file. Changed is emitted when the
  // value differs from the one held. False when the member is not in the table or the write failed.
  bool Set(int Settings::*member, int value);
  bool Set(double Settings::*member, double value);
  bool Set(QString Settings::*member, const QString& value);
  // An on/off option: 1 becomes 0, anything else 1.
  bool Toggle(int Settings::*member);

  // The text the file holds now for a key (Default when missing), read afresh; any section, so
  // that keys outside the table stay reachable.
  QString IniRead(const QString& Section, const QString& Key, const QString& Default) const;
  // Writes one key of a section whose key names are made at run time (one per screen layout,
  // say), outside the table: nothing is held or announced. Same rules as Set for the text.
  bool SetSectionValue(const QString& Section, const QString& Key, const QString& text);

 signals:
  void Changed(const QString& key);

 private:
  const Key* Find(int Settings::*member) const;
  const Key* Find(double Settings::*member) const;
  const Key* Find(QString Settings::*member) const;
  void Apply(const IniFile& ini);
  bool IniWrite(const Key& key, const QString& text);
  bool IniWrite(const QString& section, const QString& name, const QString& text);
  QString KeepDamaged();

  QString m_path;
  QString m_keptDamaged;
};

// The table. A new option is one member above and one row here; its default is what a first
// start begins with (the installation's Setting.ini holds the same values).
inline constexpr Settings::Key kSettingsTable[] = {
    {.section = "Setting",
     .name = "SavedVolume",
     .whole = &Settings::SavedVolume,
     .fallback = 10000,
     .low = 0,
     .high = 10000},
    {.section = "Setting", .name = "LoopIndex", .whole = &Settings::LoopIndex, .fallback = 3},
    {.section = "Setting", .name = "MSN", .whole = &Settings::MSN},
    {.section = "Setting", .name = "Vis", .whole = &Settings::Vis, .fallback = 1},
    {.section = "Setting", .name = "KaraOK", .whole = &Settings::KaraOK},
    {.section = "Setting", .name = "LrcTraditional", .whole = &Settings::LrcTraditional},
    {.section = "Setting", .name = "IndexEQ", .whole = &Settings::IndexEQ},
    {.section = "Setting", .name = "FolderPath", .text = &Settings::FolderPath},
    {.section = "Setting", .name = "ReplayGain", .whole = &Settings::ReplayGain},
    {.section = "Setting",
     .name = "ReplayGainPreamp",
     .real = &Settings::ReplayGainPreamp,
     .low = -20,
     .high = 20},
    {.section = "Setting", .name = "OutputDevice", .text = &Settings::OutputDevice},
    {.section = "Setting", .name = "Resume", .whole = &Settings::Resume, .fallback = 1},
    {.section = "Setting", .name = "ResumeList", .whole = &Settings::ResumeList, .fallback = -1},
    {.section = "Setting", .name = "ResumeRow", .whole = &Settings::ResumeRow, .fallback = -1},
    {.section = "Setting",
     .name = "ResumeByte",
     .real = &Settings::ResumeByte,
     .fallback = -1,
     .low = -1,
     .high = 1e15},
    {.section = "Setting",
     .name = "CodePage",
     .text = &Settings::CodePage,
     .fallbackText = LegacyText::kCodePageAuto},
    {.section = "Setting", .name = "KeepTagCase", .whole = &Settings::KeepTagCase, .fallback = 1},
    {.section = "Setting", .name = "Language", .text = &Settings::Language, .fallbackText = "auto"},
    {.section = "Setting",
     .name = "ShowTranslation",
     .whole = &Settings::ShowTranslation,
     .fallback = 1,
     .low = 0,
     .high = 1},
    {.section = "Setting", .name = "DesktopLyrics", .whole = &Settings::DesktopLyrics, .low = 0, .high = 1},
    {.section = "Windows", .name = "Width", .whole = &Settings::Width, .fallback = 3500},
    {.section = "Windows", .name = "Height", .whole = &Settings::Height, .fallback = 3500},
    {.section = "Windows",
     .name = "Top",
     .real = &Settings::Top,
     .fallback = 100,
     .low = -1e15,
     .high = 1e15},
    {.section = "Windows",
     .name = "Left",
     .real = &Settings::Left,
     .fallback = 100,
     .low = -1e15,
     .high = 1e15},
    {.section = "Windows", .name = "Maximized", .whole = &Settings::Maximized},
};

inline std::span<const Settings::Key> Settings::Table() { return kSettingsTable; }
