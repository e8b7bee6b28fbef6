#pragma once
// The playback entries of the main menu's options: ReplayGain (音量平衡), the output device
// (輸出裝置), the language of the window (語言, from the next start) and the on/off options (resume at start,
// 啟動時繼續播放, and any other of the table in PlaybackOptions.cpp). Each choice is applied at once and
// stored in Setting.ini.

#include <QStringList>

#include "windows/MenuCommand.h"

class QMenu;
class AudioSession;
class Settings;

namespace PlaybackOptions {

// Identifiers of the entries, clear of the main menu's own.
constexpr int ResumeId = MenuCommand::OnOffFirst;                // the first on/off entry
constexpr int ReplayGainFirstId = MenuCommand::ReplayGainFirst;  // + mode 0, 1, 2
constexpr int LanguageFirstId = MenuCommand::LanguageFirst;      // + UiLanguage::Choices()
constexpr int DeviceFirstId = MenuCommand::DeviceFirst;          // the default, then each device

// Adds the entries to the options submenu; `devices` as AudioLibrary::OutputDevices gives them.
void AddTo(const Settings& settings, QMenu* options, const QStringList& devices);
// Acts on a chosen identifier; false when it is none of these.
bool Act(Settings& settings, AudioSession& audio, int id, const QStringList& devices);

// The mode chosen in the menu, applied to the playing stream (and what was prepared to follow).
void SetReplayGain(Settings& settings, AudioSession& audio, int mode);
// The device chosen (empty: the default); the playing song goes on there from where it was.
void SetOutputDevice(Settings& settings, AudioSession& audio, const QString& name);

}  // namespace PlaybackOptions
