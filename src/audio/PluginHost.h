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
// Tries the loaded plug-ins in load order; null when none decodes the file.
DecoderPtr OpenDecoder(const QString& path);

}  // namespace PluginHost
