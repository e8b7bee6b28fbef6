#pragma once
// Decoder plug-ins: shared objects exporting one descriptor (include/sonvale/decoder_plugin.h).
// The host checks the descriptor and refuses a bad one; a loaded plug-in is never unloaded while
// the program runs.

#include <QString>
#include <cstdint>
#include <vector>

#include "audio/AudioLibrary.h"
#include "audio/IDecoder.h"

namespace PluginHost {

AudioLibrary::Handle Load(const QString& path);  // 0 when refused
std::vector<AudioLibrary::PluginFormat> Formats(AudioLibrary::Handle plugin);
void FreeAll();
// Which of the loaded plug-ins OpenDecoder asks.
enum class Asked {
  All,
  Naming,     // those whose formats name the file's extension
  NotNaming,  // the others
};
// Tries the plug-ins asked, in load order; null when none decodes the file. Content alone decides
// whether a plug-in takes the file; the extension only tells whom to ask first, so that a song
// does not make every plug-in open the heavy libraries of its formats.
DecoderPtr OpenDecoder(const QString& path, Asked asked = Asked::All);

}  // namespace PluginHost
