#include "audio/PluginHost.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "platform/LegacyText.h"
#include "platform/RawName.h"
#include "platform/RegularFile.h"
#include "sonvale/decoder_plugin.h"

namespace PluginHost {

namespace {

struct LoadedPlugin {
  AudioLibrary::Handle handle = 0;
  void* library = nullptr;  // kept open for the life of the process: never dlclose'd
  const sv_decoder_plugin* descriptor = nullptr;
  std::vector<AudioLibrary::PluginFormat> formats;
};

// Handles of plug-ins count from here so that a plug-in handle is never taken for a small index.
constexpr AudioLibrary::Handle kFirstHandle = 0x70000001u;

struct Registry {
  std::mutex mutex;  // OpenDecoder may run on any thread while the UI thread loads
  std::vector<LoadedPlugin> plugins;
  AudioLibrary::Handle next = kFirstHandle;
};

Registry& Plugins() {
  static Registry registry;
  return registry;
}

// Plug-in texts are narrow C strings: UTF-8 when valid, else the legacy code page that the
// player reads every other unmarked text in (older plug-ins label their formats in it).
QString NarrowText(const char* text) { return LegacyText::Decode(QByteArray(text)); }

bool DescriptorValid(const sv_decoder_plugin* d) {
  if (!d) return false;
  if (d->magic != SV_DECODER_PLUGIN_MAGIC) return false;
  if (d->abi_min > SV_DECODER_ABI_VERSION || d->abi_max < SV_DECODER_ABI_VERSION) return false;
  if (d->format_count == 0 || d->formats == nullptr || d->format_count > 1000) return false;
  for (uint32_t i = 0; i < d->format_count; ++i) {
    const sv_decoder_format& f = d->formats[i];
    if (!f.name || !f.exts || !*f.name || !*f.exts) return false;
  }
  return d->open && d->read && d->seek && d->length && d->close;
}

class PluginDecoder final : public IDecoder {
 public:
  PluginDecoder(const sv_decoder_plugin* plugin, sv_decoder* decoder, const sv_decoder_info& info)
      : m_plugin(plugin), m_decoder(decoder), m_info(info) {}
  ~PluginDecoder() override { m_plugin->close(m_decoder); }
  PluginDecoder(const PluginDecoder&) = delete;
  PluginDecoder& operator=(const PluginDecoder&) = delete;

  int SampleRate() const override { return m_info.sample_rate; }
  int Channels() const override { return m_info.channels; }
  std::int64_t LengthFrames() const override {
    std::int64_t n = m_plugin->length(m_decoder);
    return n < 0 ? -1 : n;
  }
  int Read(float* interleaved, int frames) override {
    if (frames <= 0 || m_failed) return 0;
    int32_t n = m_plugin->read(m_decoder, interleaved, frames);
    if (n < 0 || n > frames) {
      // An error, or a count the buffer cannot hold: end the stream rather than trust it further.
      m_failed = true;
      return 0;
    }
    return n;
  }
  bool Seek(std::int64_t frame) override {
    if (frame < 0) frame = 0;
    m_failed = false;
    return m_plugin->seek(m_decoder, frame) != 0;
  }
  std::int64_t FileSize() const override { return m_info.file_size; }

 private:
  const sv_decoder_plugin* m_plugin;
  sv_decoder* m_decoder;
  sv_decoder_info m_info;
  bool m_failed = false;
};

}  // namespace

AudioLibrary::Handle Load(const QString& path) {
  if (path.isEmpty()) return 0;
  QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  // RTLD_LOCAL keeps one plug-in's symbols (often the same library names) out of the others'.
  void* library = dlopen(native.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return 0;
  auto* descriptor = static_cast<const sv_decoder_plugin*>(dlsym(library, SV_DECODER_PLUGIN_SYMBOL));
  if (!DescriptorValid(descriptor)) {
    // A refused object may have run its constructors already; unloading it is not safe in general.
    return 0;
  }

  Registry& r = Plugins();
  std::lock_guard lock(r.mutex);
  for (const LoadedPlugin& p : r.plugins)
    if (p.descriptor == descriptor) return p.handle;  // the same object loaded again

  LoadedPlugin p;
  p.handle = r.next++;
  p.library = library;
  p.descriptor = descriptor;
  for (uint32_t i = 0; i < descriptor->format_count; ++i) {
    const sv_decoder_format& f = descriptor->formats[i];
    p.formats.push_back({f.type, NarrowText(f.name), NarrowText(f.exts)});
  }
  r.plugins.push_back(std::move(p));
  return r.plugins.back().handle;
}

std::vector<AudioLibrary::PluginFormat> Formats(AudioLibrary::Handle plugin) {
  Registry& r = Plugins();
  std::lock_guard lock(r.mutex);
  for (const LoadedPlugin& p : r.plugins)
    if (p.handle == plugin) return p.formats;
  return {};
}

void FreeAll() {
  Registry& r = Plugins();
  std::lock_guard lock(r.mutex);
  r.plugins.clear();
}

namespace {

// Whether one of the ";"-separated patterns ("*.m4a;*.mp4") names `suffix` (case ignored).
bool NamesSuffix(const QString& patterns, const QString& suffix) {
  if (suffix.isEmpty()) return false;
  for (QStringView pattern : QStringView(patterns).split(u';'))
    if (pattern.startsWith(u"*.") && pattern.mid(2).compare(suffix, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool NamesFile(const LoadedPlugin& p, const QString& suffix) {
  for (const AudioLibrary::PluginFormat& f : p.formats)
    if (NamesSuffix(f.exts, suffix)) return true;
  return false;
}

}  // namespace

DecoderPtr OpenDecoder(const QString& path, Asked asked) {
  std::vector<const sv_decoder_plugin*> order;
  {
    const QString suffix = asked == Asked::All ? QString() : QFileInfo(path).suffix();
    Registry& r = Plugins();
    std::lock_guard lock(r.mutex);
    for (const LoadedPlugin& p : r.plugins)
      if (asked == Asked::All || NamesFile(p, suffix) == (asked == Asked::Naming))
        order.push_back(p.descriptor);
  }
  if (order.empty() || path.isEmpty()) return nullptr;
  QByteArray native = RawName::ToBytes(path);
  for (const sv_decoder_plugin* d : order) {
    sv_decoder_info info{};
    sv_decoder* decoder = d->open(native.constData(), &info);
    if (!decoder) continue;
    if (info.sample_rate <= 0 || info.sample_rate > 1536000 || info.channels < 1 || info.channels > 32) {
      d->close(decoder);
      continue;
    }
    if (info.file_size < 0) info.file_size = RegularFile::FileSize(path);
    return std::make_unique<PluginDecoder>(d, decoder, info);
  }
  return nullptr;
}

}  // namespace PluginHost
