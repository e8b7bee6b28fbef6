#include "audio/AudioLibrary.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/Fft4096.h"
#include "audio/Mpg123Decoder.h"
#include "audio/OutputDevice.h"
#include "audio/PluginHost.h"
#include "audio/SndfileDecoder.h"
#include "audio/Stream.h"
#include "audio/VorbisDecoder.h"
#include "platform/ByteSearch.h"
#include "platform/RegularFile.h"

namespace AudioLibrary {

// All stream state lives here, behind one lock taken by the user-interface calls and by the
// device's callback thread. Decoders are opened and destroyed outside the lock, since opening
// scans a whole file.
struct Library::State {
  std::mutex mutex;
  std::map<Handle, std::unique_ptr<Stream>> streams;
  std::unordered_map<Handle, Handle> fxOwner;  // effect -> stream
  Handle next = 1;
  std::atomic<int> volume{10000};
  bool initialised = false;
  bool deviceOutput = false;
  std::vector<float> mix, block;  // the device's
  std::vector<Stream*> playing;   // the device's, for one block
  std::vector<float> render;      // ChannelRender's
  // The output device is kept outside `mutex`: closing it waits for a callback that may be
  // waiting for that lock.
  std::mutex deviceMutex;
  std::unique_ptr<OutputDevice> device;  // under deviceMutex
  std::string deviceName;                // under deviceMutex
};

namespace {

using State = Library::State;

Stream* Find(State& lib, Handle h) {
  auto it = lib.streams.find(h);
  return it == lib.streams.end() ? nullptr : it->second.get();
}

Stream::Effect* FindFx(State& lib, Handle fx) {
  auto owner = lib.fxOwner.find(fx);
  if (owner == lib.fxOwner.end()) return nullptr;
  Stream* s = Find(lib, owner->second);
  if (!s) return nullptr;
  for (auto& e : s->effects)
    if (e.handle == fx) return &e;
  return nullptr;
}

inline std::int16_t ToS16(float v) {
  const float x = std::nearbyint(v * 32768.0f);
  return std::int16_t(std::clamp(x, -32768.0f, 32767.0f));
}

// The same for a whole block, each sample scaled by gain first. SSE2's conversion rounds half to
// even under the default mode as nearbyint does, and clamping before rounding gives the same
// numbers as after; a call into the maths library for every sample cost more than the mix.
void ToS16(const float* in, float gain, std::int16_t* out, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128 g = _mm_set1_ps(gain), scale = _mm_set1_ps(32768.0f);
  const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
  const auto four = [&](const float* p) {
    const __m128 x = _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(p), g), scale);
    return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(x, lo), hi));
  };
  for (; i + 8 <= n; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(four(in + i), four(in + i + 4)));
#endif
  for (; i < n; ++i) out[i] = ToS16(in[i] * gain);
}

bool Ended(const Stream& s, Stream::Clock::time_point now) {
  return s.AtEnd() && s.HeardFrame(now) >= s.DecodedFrame();
}

// The first bytes of a longer file, shown to the built-in decoders' content tests: a song's
// first tag and frames, mostly; the MPEG test reads on only when its frames lie further in.
constexpr std::int64_t kHeadBytes = 1 << 13;
// A file up to this size is read whole at once: the MPEG test and count want all of it anyway.
constexpr std::int64_t kWholeHeadBytes = 1 << 17;
// libvorbisfile looks for its first page only this far into a file.
constexpr std::int64_t kOggSearchBytes = 1 << 16;

// The follower of an ended stream starts playing with the ended one's effects; null when there is
// none (gone, the stream itself, or already started elsewhere).
Stream* TakeOver(State& lib, Stream& ended) {
  const Handle h = std::exchange(ended.follower, 0);
  Stream* next = h ? Find(lib, h) : nullptr;
  if (!next || next == &ended || next->state != Stream::State::Stopped) return nullptr;
  next->effects = std::move(ended.effects);
  ended.effects.clear();
  for (const auto& e : next->effects) lib.fxOwner[e.handle] = h;
  next->state = Stream::State::Playing;
  return next;
}

// A stream that ends inside the block hands the rest of it to its follower, which takes over its
// effects (and their filter state), so the sound goes on from one last sample to the next first.
// `latency`: the frames the device holds before this block.
bool FillDevice(State& lib, std::int16_t* out, int frames, int latency) {
  const auto now = Stream::Clock::now();
  std::lock_guard lock(lib.mutex);
  const std::size_t n = std::size_t(frames) * 2;
  if (lib.mix.size() < n) lib.mix.resize(n);
  if (lib.block.size() < n) lib.block.resize(n);
  std::fill_n(lib.mix.begin(), n, 0.0f);
  const float gain = lib.volume.load() / 10000.0f;
  lib.playing.clear();
  for (auto& [h, s] : lib.streams)
    if (s->state == Stream::State::Playing && !s->AtEnd()) lib.playing.push_back(s.get());
  for (Stream* s : lib.playing) {
    int offset = 0;
    bool looped = false;
    while (s) {
      const std::int64_t start = s->DecodedFrame();
      const int got = s->Pull(lib.block.data(), frames - offset);
      float* mix = lib.mix.data() + std::size_t(offset) * 2;
      for (std::size_t i = 0; i < std::size_t(got) * 2; ++i) mix[i] += lib.block[i] * gain;
      s->NoteDeviceBlock(start, got, now, latency + offset);
      offset += got;
      if (offset >= frames || !s->AtEnd()) break;
      if (s->loop) {
        // Once a block: a stream that gives nothing from its start would spin here.
        if (looped || !s->SeekFrame(s->SectionStart())) break;
        looped = true;
        continue;
      }
      s = TakeOver(lib, *s);
    }
  }
  ToS16(lib.mix.data(), 1.0f, out, n);
  return !lib.playing.empty();
}

// Under the library's lock: what a device took but never played is decoded again.
void RewindToHeard(State& lib) {
  const auto now = Stream::Clock::now();
  for (auto& [h, s] : lib.streams) {
    if (s->state != Stream::State::Playing || Ended(*s, now)) continue;
    const std::int64_t heard = s->HeardFrame(now);
    if (heard != s->DecodedFrame()) s->SeekFrame(heard, true);
  }
}

void RewindDevice(State& lib) {
  std::lock_guard lock(lib.mutex);
  RewindToHeard(lib);
}

// Not under the library's lock: the device's thread takes it to fill. `soon`: once for a burst.
void RefreshDevice(State& lib, bool soon = false) {
  std::lock_guard deviceLock(lib.deviceMutex);
  if (!lib.device) return;
  if (soon)
    lib.device->RefreshSoon();
  else
    lib.device->Restart();
}

// The device's callback: the library's state outlives every device it opens.
OutputDevice::Fill DeviceFill(State& lib) {
  return [&lib](std::int16_t* out, int frames, int queued) { return FillDevice(lib, out, frames, queued); };
}

OutputDevice::Rewind DeviceRewind(State& lib) {
  return [&lib] { RewindDevice(lib); };
}

// The file's first bytes are read once and shown to each built-in decoder's content test, so
// that a file is not opened again by every decoder that is not for it.
DecoderPtr OpenDecoder(const QString& path) {
  // Only a regular file is a song: a FIFO would block every decoder's open, a device never ends.
  RegularFile opened(path);
  QFile file;
  if (!opened.OpenInto(file)) return nullptr;
  const std::int64_t fileSize = file.size();
  QByteArray head = file.read(fileSize <= kWholeHeadBytes ? fileSize : kHeadBytes);
  if (head.startsWith("RIFF") || head.startsWith("RF64")) {
    if (DecoderPtr d = SndfileDecoder::Open(path)) return d;
  }
  // A Vorbis stream's first page holds its identification header: an Ogg file without one (Opus,
  // FLAC in Ogg) is not worth libvorbisfile's search through its end.
  auto hasVorbisPage = [&] {
    return ByteSearch::Contains(head.constData(), size_t(head.size()), "OggS", 4) &&
           ByteSearch::Contains(head.constData(), size_t(head.size()), "\x01vorbis", 7);
  };
  const bool oggSeen = hasVorbisPage();
  if (oggSeen) {
    if (DecoderPtr d = VorbisDecoder::Open(path)) return d;
  }
  // A plug-in that names the file's type looks at its own few bytes before the MPEG content test
  // searches 128 kB of a file that is not MPEG.
  if (DecoderPtr d = PluginHost::OpenDecoder(path, PluginHost::Asked::Naming)) return d;
  if (DecoderPtr d = Mpg123Decoder::Open(path, head, fileSize)) return d;
  if (head.size() < std::min(fileSize, kOggSearchBytes)) {
    head += file.read(std::min(fileSize, kOggSearchBytes) - head.size());
    if (!oggSeen && hasVorbisPage()) {
      if (DecoderPtr d = VorbisDecoder::Open(path)) return d;
    }
  }
  file.close();
  return PluginHost::OpenDecoder(path, PluginHost::Asked::NotNaming);
}

// Under the library's device mutex. The device of a library that outputs, opened if it is not yet;
// false when none opens.
bool DeviceReady(State& lib) {
  if (lib.device) return true;
  {
    std::lock_guard lock(lib.mutex);
    if (!lib.deviceOutput) return true;
  }
  lib.device = OutputDevice::Open(DeviceFill(lib), lib.deviceName, DeviceRewind(lib));
  return lib.device != nullptr;
}

}  // namespace

Library::Library() : m_state(std::make_unique<State>()) {}

// The device goes first, under its own lock, and no callback runs past its closing; only then
// are the streams it read freed.
Library::~Library() { Free(); }

// The device waits for the first sound: opening it maps the sound library with its sound server
// and display clients, and starts their threads, which an idle player has no use for.
bool Library::Init(int device, int /*freq*/) {
  State& lib = *m_state;
  std::lock_guard deviceLock(lib.deviceMutex);
  std::unique_ptr<OutputDevice> old = std::move(lib.device);
  old.reset();
  std::lock_guard lock(lib.mutex);
  lib.initialised = true;
  lib.deviceOutput = device != 0;
  return true;
}

bool Library::OpenDevice() {
  std::lock_guard deviceLock(m_state->deviceMutex);
  return DeviceReady(*m_state);
}

bool Library::SetOutputDevice(const QString& name) {
  State& lib = *m_state;
  std::lock_guard deviceLock(lib.deviceMutex);
  lib.deviceName = name.toStdString();
  if (!lib.device) return true;
  lib.device.reset();  // no callback runs past this
  // What the old device took but never played is decoded again for the new one.
  RewindDevice(lib);
  std::unique_ptr<OutputDevice> opened =
      OutputDevice::Open(DeviceFill(lib), lib.deviceName, DeviceRewind(lib));
  if (!opened) return false;
  lib.device = std::move(opened);
  return true;
}

QStringList OutputDevices() {
  QStringList names;
  for (const std::string& n : OutputDevice::Names()) names << QString::fromStdString(n);
  return names;
}

void Library::Free() {
  State& lib = *m_state;
  {
    std::lock_guard deviceLock(lib.deviceMutex);
    lib.device.reset();
  }
  std::map<Handle, std::unique_ptr<Stream>> gone;
  {
    std::lock_guard lock(lib.mutex);
    gone.swap(lib.streams);
    lib.fxOwner.clear();
    lib.initialised = false;
    lib.deviceOutput = false;
  }
}

bool Library::IsInitialised() {
  std::lock_guard lock(m_state->mutex);
  return m_state->initialised;
}

void Library::SetStreamVolume(int volume) {
  volume = std::clamp(volume, 0, 10000);
  if (m_state->volume.exchange(volume) != volume) RefreshDevice(*m_state, true);
}
int Library::StreamVolume() { return m_state->volume; }

Handle Library::StreamCreateFile(const QString& path) {
  // The decoder opens only a regular file, so nothing else is looked up first.
  if (path.isEmpty()) return 0;
  DecoderPtr decoder = OpenDecoder(path);
  if (!decoder) return 0;
  auto stream = std::make_unique<Stream>(std::move(decoder), path);
  if (!stream->Valid()) return 0;
  State& lib = *m_state;
  std::lock_guard lock(lib.mutex);
  const Handle h = lib.next++;
  lib.streams.emplace(h, std::move(stream));
  return h;
}

DecoderPtr OpenSource(const QString& path) {
  if (path.isEmpty()) return nullptr;
  return OpenDecoder(path);
}

StreamFigures MeasureFile(const QString& path) {
  StreamFigures figures;
  DecoderPtr decoder = OpenSource(path);
  if (!decoder) return figures;
  const Stream stream(std::move(decoder), path);
  if (!stream.Valid()) return figures;
  figures.decodes = true;
  figures.lengthBytes = std::uint64_t(stream.LengthFrames()) * 4;
  figures.fileSize = std::uint64_t(std::max<std::int64_t>(0, stream.FileSize()));
  figures.freq = float(stream.SourceRate());
  figures.channels = stream.SourceChannels();
  return figures;
}

bool Library::StreamFree(Handle stream) {
  State& lib = *m_state;
  std::unique_ptr<Stream> gone;
  std::unique_lock lock(lib.mutex);
  auto it = lib.streams.find(stream);
  if (it == lib.streams.end()) return false;
  for (auto& e : it->second->effects) lib.fxOwner.erase(e.handle);
  gone = std::move(it->second);
  lib.streams.erase(it);
  lock.unlock();
  if (gone->state == Stream::State::Playing) RefreshDevice(*m_state);
  return true;
}

QString Library::StreamFileName(Handle stream) {
  std::lock_guard lock(m_state->mutex);
  const Stream* s = Find(*m_state, stream);
  return s ? s->Path() : QString();
}

bool Library::ChannelPlay(Handle stream, bool restart) {
  State& lib = *m_state;
  if (stream != 0 && !OpenDevice()) return false;
  std::unique_lock lock(lib.mutex);
  Stream* s = Find(lib, stream);
  if (!s) return false;
  const bool again = restart || Ended(*s, Stream::Clock::now());
  if (again && !s->SeekFrame(s->SectionStart())) return false;
  const bool started = again || s->state != Stream::State::Playing;
  s->state = Stream::State::Playing;
  lock.unlock();
  if (started) RefreshDevice(*m_state);
  return true;
}

bool Library::ChannelPause(Handle stream) {
  State& lib = *m_state;
  std::unique_lock lock(lib.mutex);
  Stream* s = Find(lib, stream);
  const auto now = Stream::Clock::now();
  if (!s || s->state != Stream::State::Playing || Ended(*s, now)) return false;
  // What the device took but has not played yet is decoded again on resume.
  const std::int64_t heard = s->HeardFrame(now);
  if (heard != s->DecodedFrame()) s->SeekFrame(heard, true);
  s->state = Stream::State::Paused;
  lock.unlock();
  RefreshDevice(*m_state);
  return true;
}

std::uint32_t Library::ChannelIsActive(Handle stream) {
  State& lib = *m_state;
  std::lock_guard lock(lib.mutex);
  const Stream* s = Find(lib, stream);
  if (!s || s->state == Stream::State::Stopped || Ended(*s, Stream::Clock::now())) return Stopped;
  return s->state == Stream::State::Paused ? Paused : Playing;
}

std::uint64_t Library::ChannelGetPosition(Handle stream) {
  State& lib = *m_state;
  std::lock_guard lock(lib.mutex);
  const Stream* s = Find(lib, stream);
  return s ? std::uint64_t(s->HeardFrame(Stream::Clock::now())) * 4 : 0;
}

std::uint64_t Library::ChannelGetLength(Handle stream) {
  std::lock_guard lock(m_state->mutex);
  const Stream* s = Find(*m_state, stream);
  return s ? std::uint64_t(s->LengthFrames()) * 4 : 0;
}

bool Library::ChannelSetPosition(Handle stream, std::uint64_t bytes) {
  std::unique_lock lock(m_state->mutex);
  Stream* s = Find(*m_state, stream);
  if (!s || bytes / 4 > std::uint64_t(s->LengthFrames())) return false;
  const bool playing = s->state == Stream::State::Playing;
  if (!s->SeekFrame(std::int64_t(bytes / 4))) return false;
  lock.unlock();
  if (playing) RefreshDevice(*m_state);
  return true;
}

// Every stream has the same byte unit, so the conversions need no stream (and give the same
// answer for handle 0, which cue-sheet arithmetic may pass before a stream exists).
double ChannelBytes2Seconds(Handle, std::uint64_t bytes) { return double(bytes) / kBytesPerSecond; }
std::uint64_t ChannelSeconds2Bytes(Handle, double seconds) {
  if (!(seconds > 0)) return 0;
  return std::uint64_t(std::llround(seconds * Stream::kOutRate)) * 4;
}

int Library::ChannelGetChannels(Handle stream) {
  std::lock_guard lock(m_state->mutex);
  const Stream* s = Find(*m_state, stream);
  return s ? s->SourceChannels() : 0;
}

float Library::ChannelGetFreq(Handle stream) {
  std::lock_guard lock(m_state->mutex);
  const Stream* s = Find(*m_state, stream);
  return s ? float(s->SourceRate()) : 0.0f;
}

std::uint64_t Library::StreamGetFileSize(Handle stream) {
  std::lock_guard lock(m_state->mutex);
  const Stream* s = Find(*m_state, stream);
  return s ? std::uint64_t(std::max<std::int64_t>(0, s->FileSize())) : 0;
}

bool Library::ChannelGetFFT4096(Handle stream, float* magnitudes2048, int bins) {
  bins = std::clamp(bins, 0, 2048);
  const bool sound = Fft4096::Instance().MagnitudesFrom(
      [this, stream](float* samples) {
        State& lib = *m_state;
        std::lock_guard lock(lib.mutex);
        const Stream* s = Find(lib, stream);
        const auto now = Stream::Clock::now();
        if (!s || !s->HasOutput() || Ended(*s, now)) return false;
        s->RecentMono(s->HeardFrame(now), samples, Fft4096::kSize);
        return true;
      },
      magnitudes2048, bins);
  std::fill(magnitudes2048 + (sound ? bins : 0), magnitudes2048 + 2048, 0.0f);
  return sound;
}

int Library::ChannelRender(Handle stream, std::int16_t* interleaved, int frames) {
  State& lib = *m_state;
  constexpr int kBlock = 4096;
  int done = 0;
  // One block per lock, so that a long render does not starve the device of other streams.
  while (done < frames) {
    std::lock_guard lock(lib.mutex);
    Stream* s = Find(lib, stream);
    // A stream that the device is pulling is not rendered a second time.
    if (!s || (lib.deviceOutput && s->state == Stream::State::Playing)) break;
    if (lib.render.size() < std::size_t(kBlock) * 2) lib.render.resize(std::size_t(kBlock) * 2);
    const int got = s->Pull(lib.render.data(), std::min(kBlock, frames - done));
    if (got == 0) break;
    const float gain = lib.volume.load() / 10000.0f;
    std::int16_t* out = interleaved + std::size_t(done) * 2;
    ToS16(lib.render.data(), gain, out, std::size_t(got) * 2);
    done += got;
  }
  return done;
}

bool Library::ChannelSetNext(Handle stream, Handle next) {
  State& lib = *m_state;
  std::lock_guard lock(lib.mutex);
  Stream* s = Find(lib, stream);
  if (!s || (next != 0 && (next == stream || !Find(lib, next)))) return false;
  s->follower = next;
  return true;
}

bool Library::ChannelSetLoop(Handle stream, bool loop) {
  State& lib = *m_state;
  std::lock_guard lock(lib.mutex);
  Stream* s = Find(lib, stream);
  if (!s) return false;
  s->loop = loop;
  return true;
}

bool Library::ChannelSetSection(Handle stream, std::uint64_t startBytes, std::uint64_t endBytes) {
  State& lib = *m_state;
  std::lock_guard lock(lib.mutex);
  Stream* s = Find(lib, stream);
  if (!s) return false;
  // Beyond any file: the section is cut to the file's end below.
  constexpr std::uint64_t kFar = std::uint64_t(1) << 62;
  s->SetSection(std::int64_t(std::min(startBytes, kFar) / 4), std::int64_t(std::min(endBytes, kFar) / 4));
  return true;
}

bool Library::ChannelSetGain(Handle stream, float scale, bool softLimit) {
  State& lib = *m_state;
  std::lock_guard lock(lib.mutex);
  Stream* s = Find(lib, stream);
  if (!s || !(scale >= 0.0f) || !std::isfinite(scale)) return false;
  s->gain = scale;
  s->softLimit = softLimit;
  return true;
}

Handle Library::ChannelSetFX(Handle stream) {
  State& lib = *m_state;
  std::lock_guard lock(lib.mutex);
  Stream* s = Find(lib, stream);
  if (!s) return 0;
  const Handle fx = lib.next++;
  Stream::Effect e{fx, PeakingEq()};
  e.eq.SetParameters(ParamEq());
  s->effects.push_back(e);
  lib.fxOwner.emplace(fx, stream);
  return fx;
}

bool Library::ChannelRemoveFX(Handle stream, Handle fx) {
  State& lib = *m_state;
  std::unique_lock lock(lib.mutex);
  auto owner = lib.fxOwner.find(fx);
  if (owner == lib.fxOwner.end() || owner->second != stream) return false;
  lib.fxOwner.erase(owner);
  if (Stream* s = Find(lib, stream))
    std::erase_if(s->effects, [fx](const Stream::Effect& e) { return e.handle == fx; });
  lock.unlock();
  RefreshDevice(*m_state, true);
  return true;
}

bool Library::FXSetParameters(Handle fx, const ParamEq& params) {
  std::unique_lock lock(m_state->mutex);
  Stream::Effect* e = FindFx(*m_state, fx);
  if (!e || !e->eq.SetParameters(params)) return false;
  lock.unlock();
  RefreshDevice(*m_state, true);
  return true;
}

bool Library::FXGetParameters(Handle fx, ParamEq& params) {
  std::lock_guard lock(m_state->mutex);
  const Stream::Effect* e = FindFx(*m_state, fx);
  if (!e) return false;
  params = e->eq.Parameters();
  return true;
}

}  // namespace AudioLibrary
