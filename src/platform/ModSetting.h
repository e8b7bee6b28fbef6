#pragma once
// Setting.ini and the settings read from it once at start-up.

#include <QString>
#include <QVariant>

namespace ModSetting {

// The folder that holds Setting.ini (the executable's in a portable copy), without a trailing
// separator; the working folder.
extern QString ProgramFolder;
// ProgramFolder + "/Setting.ini".
extern QString IniPath;

extern int SavedVolume;
extern int LoopIndex;
extern int MSN;
extern int Vis;
extern int KaraOK;
// 1: lyrics shown in Traditional characters ([Setting] LrcTraditional, missing 0).
extern int LrcTraditional;
// 1: the translations of bilingual lyrics shown beneath their lines ([Setting] ShowTranslation,
// missing 1).
extern int ShowTranslation;
// 1: album, artist and title as the tags write them ([Setting] KeepTagCase, missing 1).
extern int KeepTagCase;
extern int IndexEQ;
extern QString FolderPath;
// ReplayGain 0 off, 1 track, 2 album; the pre-amp (dB) of songs without a gain.
extern int ReplayGain;
extern double ReplayGainPreamp;
// The output device's name, empty for the system's default.
extern QString OutputDevice;
// 1: the playing song is stored at exit and opened again, paused, at the next start.
extern int Resume;
// Legacy code page of text without a byte-order mark that is not valid UTF-8 ([Setting] CodePage).
extern QString CodePage;

// Reads Key of Section from FileName (IniPath when empty); Default when missing. At most 256
// characters.
QString IniRead(const QString& Section, const QString& Key, const QString& Default,
                const QString& FileName = QString());
// Writes Value as text (whole numbers as plain decimal digits); replaces Setting.ini as a whole
// and atomically. Returns true on success.
bool IniWrite(const QString& Section, const QString& Key, const QVariant& Value,
              const QString& FileName = QString());

// The leading-number parse: blanks skipped, stops at the first character that cannot continue a
// number, 0 when there is none; rounded to the nearest integer, halves to even.
double LeadingNumber(const QString& text);
int LeadingInt(const QString& text);

// Main steps 1 to 4: ProgramFolder from `executablePath`, made the working folder; IniPath; the
// settings variables.
void Startup(const QString& executablePath);
// The same with the folder that holds Setting.ini given, where that is not the executable's.
void StartupInFolder(const QString& settingsFolder);
// Reads the settings variables from IniPath.
void LoadSettings();

}  // namespace ModSetting
