#include "CliAudioSession.h"

#include "CliCommand.h"
#include "audio/ModBass.h"
#include "platform/ModSetting.h"

CliAudioSession::CliAudioSession() {
  if (!AudioLibrary::Init(0, 44100)) CliInputError(QStringLiteral("the audio library does not start"));
  ModBass::LoadPlugins(ModSetting::ProgramFolder + QStringLiteral("/Plugin"));
}

CliAudioSession::~CliAudioSession() {
  AudioLibrary::StreamFree(m_stream);
  AudioLibrary::Free();
}

AudioLibrary::Handle CliAudioSession::Open(const QString& path) {
  AudioLibrary::StreamFree(m_stream);
  m_stream = ModBass::OpenStream(path);
  return m_stream;
}
