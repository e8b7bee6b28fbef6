#include "windows/PlaybackOptions.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <iterator>

#include "app/Settings.h"
#include "app/UiLanguage.h"
#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"
#include "audio/ModBass.h"

namespace PlaybackOptions {

namespace {

void AddRadio(QMenu* menu, QActionGroup* group, const QString& text, int id, bool checked) {
  QAction* a = menu->addAction(text);
  a->setData(id);
  a->setCheckable(true);
  a->setChecked(checked);
  group->addAction(a);
}

// The on/off entries, in menu order: the text and the setting each one toggles.
struct OnOff {
  const char* text;
  int Settings::*member;
};
constexpr OnOff kOnOff[] = {
    {QT_TRANSLATE_NOOP("PlaybackOptions", "啟動時繼續播放"), &Settings::Resume},
};
constexpr int kOnOffCount = int(std::size(kOnOff));
static_assert(MenuCommand::OnOffFirst + kOnOffCount <= MenuCommand::OnOffEnd);

}  // namespace

void AddTo(const Settings& settings, QMenu* options, const QStringList& devices) {
  if (!options) return;
  QMenu* gain = options->addMenu(QCoreApplication::translate("PlaybackOptions", "音量平衡"));
  gain->menuAction()->setData(0);
  auto* gains = new QActionGroup(gain);
  const char* const modes[3] = {QT_TRANSLATE_NOOP("PlaybackOptions", "關閉"),
                                QT_TRANSLATE_NOOP("PlaybackOptions", "單曲"),
                                QT_TRANSLATE_NOOP("PlaybackOptions", "專輯")};
  for (int m = 0; m < 3; ++m)
    AddRadio(gain, gains, QCoreApplication::translate("PlaybackOptions", modes[m]), ReplayGainFirstId + m,
             settings.ReplayGain == m);

  QMenu* output = options->addMenu(QCoreApplication::translate("PlaybackOptions", "輸出裝置"));
  output->menuAction()->setData(0);
  auto* outputs = new QActionGroup(output);
  // A stored device that is gone leaves no mark: the sound goes to the default meanwhile.
  const bool stored = devices.contains(settings.OutputDevice);
  AddRadio(output, outputs, QCoreApplication::translate("PlaybackOptions", "系統預設"), DeviceFirstId,
           !stored);
  for (int i = 0; i < devices.size(); ++i)
    AddRadio(output, outputs, devices[i], DeviceFirstId + 1 + i,
             stored && devices[i] == settings.OutputDevice);

  // Each language is named in its own script, so that a reader finds theirs whatever is shown.
  QMenu* language = options->addMenu(QCoreApplication::translate("PlaybackOptions", "語言"));
  language->menuAction()->setData(0);
  auto* languages = new QActionGroup(language);
  const QString chosen = UiLanguage::Choice(settings.Language);
  for (int i = 0; i < UiLanguage::kChoiceCount; ++i) {
    const UiLanguage::Entry& e = UiLanguage::Choices()[i];
    const QString text =
        i == 0 ? QCoreApplication::translate("PlaybackOptions", e.name) : QString::fromUtf8(e.name);
    AddRadio(language, languages, text, LanguageFirstId + i, chosen == QLatin1String(e.code));
  }

  for (int i = 0; i < kOnOffCount; ++i) {
    QAction* a = options->addAction(QCoreApplication::translate("PlaybackOptions", kOnOff[i].text));
    a->setData(MenuCommand::OnOffFirst + i);
    a->setCheckable(true);
    a->setChecked(settings.*kOnOff[i].member == 1);
  }
}

bool Act(Settings& settings, AudioSession& audio, int id, const QStringList& devices) {
  if (id >= MenuCommand::OnOffFirst && id < MenuCommand::OnOffFirst + kOnOffCount) {
    settings.Toggle(kOnOff[id - MenuCommand::OnOffFirst].member);
    return true;
  }
  if (id >= ReplayGainFirstId && id < ReplayGainFirstId + 3) {
    SetReplayGain(settings, audio, id - ReplayGainFirstId);
    return true;
  }
  if (id >= LanguageFirstId && id < LanguageFirstId + UiLanguage::kChoiceCount) {
    // Applied at the next start: the window's texts, sizes and menus are all made with it.
    settings.Set(&Settings::Language, QString::fromLatin1(UiLanguage::Choices()[id - LanguageFirstId].code));
    return true;
  }
  if (id >= DeviceFirstId && id <= DeviceFirstId + devices.size()) {
    SetOutputDevice(settings, audio, id == DeviceFirstId ? QString() : devices[id - DeviceFirstId - 1]);
    return true;
  }
  return false;
}

void SetReplayGain(Settings& settings, AudioSession& audio, int mode) {
  settings.Set(&Settings::ReplayGain, mode);
  audio.GainMode = settings.ReplayGain;
  // The song prepared to follow was scaled for the old mode: it is opened again when wanted.
  audio.Following().Cancel();
  if (audio.CurrentStream)
    ModBass::ApplyReplayGain(audio, audio.CurrentStream, audio.Library().StreamFileName(audio.CurrentStream));
}

void SetOutputDevice(Settings& settings, AudioSession& audio, const QString& name) {
  settings.Set(&Settings::OutputDevice, name);
  audio.Library().SetOutputDevice(name);
}

}  // namespace PlaybackOptions
