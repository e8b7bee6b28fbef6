#include "CliAudioSession.h"

#include <QCoreApplication>

#include "CliCommand.h"
#include "app/DataFolders.h"
#include "audio/ModBass.h"

CliAudioSession::CliAudioSession() {
  if (!m_audio.Library().Init(0, 44100)) CliInputError(QStringLiteral("the audio library does not start"));
  ModBass::LoadPlugins(DataFolders::Locate(QCoreApplication::applicationFilePath()).pluginFolders());
}

CliAudioSession::~CliAudioSession() {
  m_audio.Library().StreamFree(m_stream);
  m_audio.Library().Free();
}

AudioLibrary::Handle CliAudioSession::Open(const QString& path) {
  m_audio.Library().StreamFree(m_stream);
  m_stream = ModBass::OpenStream(m_audio.Library(), path);
  return m_stream;
}
