#pragma once
// The playback entries of the main menu's options: ReplayGain (音量平衡), the output device
// (輸出裝置) and resume at start (啟動時繼續播放). Each choice is applied at once and stored in
// Setting.ini.

#include <QStringList>

class QMenu;

namespace PlaybackOptions {

// Identifiers of the entries, clear of the main menu's own.
constexpr int ResumeId = 60;
constexpr int ReplayGainFirstId = 61;  // + mode 0, 1, 2
constexpr int DeviceFirstId = 70;      // the default, then each device in SDL's order

// Adds the entries to the options submenu; `devices` as AudioLibrary::OutputDevices gives them.
void AddTo(QMenu* options, const QStringList& devices);
// Acts on a chosen identifier; false when it is none of these.
bool Act(int id, const QStringList& devices);

// The mode chosen in the menu, applied to the playing stream (and what was prepared to follow).
void SetReplayGain(int mode);
// The device chosen (empty: the default); the playing song goes on there from where it was.
void SetOutputDevice(const QString& name);

}  // namespace PlaybackOptions
