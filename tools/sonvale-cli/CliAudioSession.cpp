#include "CliAudioSession.h"

#include <QCoreApplication>

#include "CliCommand.h"
#include "app/DataFolders.h"
#include "audio/ModBass.h"

CliAudioSession::CliAudioSession() {
  if (!AudioLibrary::Init(0, 44100)) CliInputError(QStringLiteral("the audio library does not start"));
  ModBass::LoadPlugins(DataFolders::Locate(QCoreApplication::applicationFilePath()).pluginFolders());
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
