#include "windows/PlaybackOptions.h"

#include <QActionGroup>
#include <QMenu>

#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "platform/ModSetting.h"

namespace PlaybackOptions {

namespace {

void AddRadio(QMenu* menu, QActionGroup* group, const QString& text, int id, bool checked) {
  QAction* a = menu->addAction(text);
  a->setData(id);
  a->setCheckable(true);
  a->setChecked(checked);
  group->addAction(a);
}

}  // namespace

void AddTo(QMenu* options, const QStringList& devices) {
  if (!options) return;
  QMenu* gain = options->addMenu(QStringLiteral("音量平衡"));
  gain->menuAction()->setData(0);
  auto* gains = new QActionGroup(gain);
  const char* const modes[3] = {"關閉", "單曲", "專輯"};
  for (int m = 0; m < 3; ++m)
    AddRadio(gain, gains, QString::fromUtf8(modes[m]), ReplayGainFirstId + m, ModSetting::ReplayGain == m);

  QMenu* output = options->addMenu(QStringLiteral("輸出裝置"));
  output->menuAction()->setData(0);
  auto* outputs = new QActionGroup(output);
  // A stored device that is gone leaves no mark: the sound goes to the default meanwhile.
  const bool stored = devices.contains(ModSetting::OutputDevice);
  AddRadio(output, outputs, QStringLiteral("系統預設"), DeviceFirstId, !stored);
  for (int i = 0; i < devices.size(); ++i)
    AddRadio(output, outputs, devices[i], DeviceFirstId + 1 + i,
             stored && devices[i] == ModSetting::OutputDevice);

  QAction* resume = options->addAction(QStringLiteral("啟動時繼續播放"));
  resume->setData(ResumeId);
  resume->setCheckable(true);
  resume->setChecked(ModSetting::Resume == 1);
}

bool Act(int id, const QStringList& devices) {
  if (id == ResumeId) {
    ModSetting::Resume = ModSetting::Resume == 1 ? 0 : 1;
    ModSetting::IniWrite(QStringLiteral("Setting"), QStringLiteral("Resume"), ModSetting::Resume);
    return true;
  }
  if (id >= ReplayGainFirstId && id < ReplayGainFirstId + 3) {
    SetReplayGain(id - ReplayGainFirstId);
    return true;
  }
  if (id >= DeviceFirstId && id <= DeviceFirstId + devices.size()) {
    SetOutputDevice(id == DeviceFirstId ? QString() : devices[id - DeviceFirstId - 1]);
    return true;
  }
  return false;
}

void SetReplayGain(int mode) {
  ModSetting::ReplayGain = mode;
  ModSetting::IniWrite(QStringLiteral("Setting"), QStringLiteral("ReplayGain"), mode);
  // The song prepared to follow was scaled for the old mode: it is opened again when wanted.
  ModBass::Following().Cancel();
  if (ModBass::CurrentStream)
    ModBass::ApplyReplayGain(ModBass::CurrentStream, AudioLibrary::StreamFileName(ModBass::CurrentStream));
}

void SetOutputDevice(const QString& name) {
  ModSetting::OutputDevice = name;
  ModSetting::IniWrite(QStringLiteral("Setting"), QStringLiteral("OutputDevice"), name);
  AudioLibrary::SetOutputDevice(name);
}

}  // namespace PlaybackOptions
