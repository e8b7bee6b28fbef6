// The plug-in calls of the audio library: the host in PluginHost does the work.
#include "audio/AudioLibrary.h"
#include "audio/PluginHost.h"

namespace AudioLibrary {

Handle PluginLoad(const QString& path) { return PluginHost::Load(path); }

std::vector<PluginFormat> PluginGetInfo(Handle plugin) { return PluginHost::Formats(plugin); }

void PluginFreeAll() { PluginHost::FreeAll(); }

}  // namespace AudioLibrary
