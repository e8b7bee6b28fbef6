// A broad decoder plug-in on FFmpeg: MPEG-4 audio (AAC, ALAC), raw AAC, Opus, WMA, Monkey's
// Audio, WavPack and AIFF. Files are recognised by content only, and only the containers listed
// here are taken, so that FFmpeg's many lenient probes do not claim arbitrary bytes.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "Mp4Timing.h"
#include "sonvale/decoder_plugin.h"

namespace {

// FFmpeg's libraries pull in well over a hundred shared objects. They are opened on the first
// file this plug-in is asked about, not when the player loads the plug-in at start-up, so that a
// player that never meets such a file never pays for them.
#define SV_LIBAV_FUNCTIONS(X)               \
  X(avutil, av_frame_alloc)                 \
  X(avutil, av_frame_free)                  \
  X(avutil, av_frame_unref)                 \
  X(avutil, av_get_packed_sample_fmt)       \
  X(avutil, av_log_set_level)               \
  X(avutil, av_rescale_q)                   \
  X(avutil, av_sample_fmt_is_planar)        \
  X(avcodec, av_packet_alloc)               \
  X(avcodec, av_packet_free)                \
  X(avcodec, av_packet_unref)               \
  X(avcodec, avcodec_alloc_context3)        \
  X(avcodec, avcodec_flush_buffers)         \
  X(avcodec, avcodec_free_context)          \
  X(avcodec, avcodec_open2)                 \
  X(avcodec, avcodec_parameters_to_context) \
  X(avcodec, avcodec_receive_frame)         \
  X(avcodec, avcodec_send_packet)           \
  X(avformat, av_find_best_stream)          \
  X(avformat, av_read_frame)                \
  X(avformat, av_seek_frame)                \
  X(avformat, avformat_alloc_context)       \
  X(avformat, avformat_close_input)         \
  X(avformat, avformat_find_stream_info)    \
  X(avformat, avformat_open_input)          \
  X(avformat, avio_closep)                  \
  X(avformat, avio_open)

namespace lav {
#define SV_LIBAV_DECLARE(lib, name) decltype(&::name) name = nullptr;
SV_LIBAV_FUNCTIONS(SV_LIBAV_DECLARE)
#undef SV_LIBAV_DECLARE
}  // namespace lav

bool LoadLibav() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    void* avutil = dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* avcodec = dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* avformat = dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    ok = avutil && avcodec && avformat;
#define SV_LIBAV_RESOLVE(lib, name)                                       \
  if (ok) {                                                               \
    lav::name = reinterpret_cast<decltype(lav::name)>(dlsym(lib, #name)); \
    ok = lav::name != nullptr;                                            \
  }
    SV_LIBAV_FUNCTIONS(SV_LIBAV_RESOLVE)
#undef SV_LIBAV_RESOLVE
    if (ok) lav::av_log_set_level(AV_LOG_QUIET);
  });
  return ok;
}

const char* const kContainers[] = {"mov,mp4,m4a,3gp,3g2,mj2", "aac", "ogg", "asf", "ape", "wv", "aiff"};

bool ContainerAllowed(const AVInputFormat* f) {
  if (!f || !f->name) return false;
  for (const char* name : kContainers)
    if (std::strcmp(f->name, name) == 0) return true;
  return false;
}

struct FfDecoder {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  int rate = 0;
  int channels = 0;
  std::int64_t length = -1;
  AVRational tb{1, 1};
  std::int64_t firstPts = AV_NOPTS_VALUE;  // pts of the first sample, in tb
  std::int64_t nextFrame = 0;              // frame position of the next decoded sample
  std::vector<float> pending;              // decoded interleaved frames not handed out yet
  size_t pendingPos = 0;                   // in floats
  bool drained = false;                    // the decoder has given its last frame

  ~FfDecoder() {
    lav::av_frame_free(&frame);
    lav::av_packet_free(&packet);
    lav::avcodec_free_context(&codec);
    // The I/O context is our own (custom I/O): closing the input leaves it open.
    AVIOContext* pb = fmt ? fmt->pb : nullptr;
    lav::avformat_close_input(&fmt);
    if (pb) lav::avio_closep(&pb);
  }
};

float SampleAt(const AVFrame* f, int ch, int i, int channels) {
  const auto fmt = AVSampleFormat(f->format);
  const bool planar = lav::av_sample_fmt_is_planar(fmt);
  const uint8_t* base = planar ? f->extended_data[ch] : f->extended_data[0];
  const size_t idx = planar ? size_t(i) : size_t(i) * size_t(channels) + size_t(ch);
  switch (lav::av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8:
      return (float(base[idx]) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16:
      return float(reinterpret_cast<const int16_t*>(base)[idx]) / 32768.0f;
    case AV_SAMPLE_FMT_S32:
      return float(double(reinterpret_cast<const int32_t*>(base)[idx]) / 2147483648.0);
    case AV_SAMPLE_FMT_S64:
      return float(double(reinterpret_cast<const int64_t*>(base)[idx]) / 9223372036854775808.0);
    case AV_SAMPLE_FMT_FLT:
      return reinterpret_cast<const float*>(base)[idx];
    case AV_SAMPLE_FMT_DBL:
      return float(reinterpret_cast<const double*>(base)[idx]);
    default:
      return 0.0f;
  }
}

std::int64_t PtsToFrame(const FfDecoder* d, std::int64_t pts) {
  return lav::av_rescale_q(pts - d->firstPts, d->tb, AVRational{1, d->rate});
}

// Decodes the next frame into `pending`, dropping whatever lies before `skipTo` (a frame
// position; -1 for none). Returns false at the end of the stream.
bool DecodeNext(FfDecoder* d, std::int64_t skipTo) {
  for (;;) {
    int r = lav::avcodec_receive_frame(d->codec, d->frame);
    if (r == 0) {
      const int n = d->frame->nb_samples;
      if (d->frame->ch_layout.nb_channels != d->channels || n <= 0) {
        lav::av_frame_unref(d->frame);
        continue;  // a frame of another layout cannot join this stream
      }
      std::int64_t at = d->nextFrame;
      if (d->frame->pts != AV_NOPTS_VALUE && d->firstPts != AV_NOPTS_VALUE)
        at = PtsToFrame(d, d->frame->pts);
      else if (d->firstPts == AV_NOPTS_VALUE && d->frame->pts != AV_NOPTS_VALUE) {
        d->firstPts = d->frame->pts;
        at = 0;
      }
      int from = 0;
      if (skipTo >= 0 && at < skipTo) from = int(std::min<std::int64_t>(skipTo - at, n));
      d->nextFrame = at + n;
      if (from < n) {
        if (d->pendingPos > 0) {
          d->pending.erase(d->pending.begin(), d->pending.begin() + std::ptrdiff_t(d->pendingPos));
          d->pendingPos = 0;
        }
        size_t base = d->pending.size();
        d->pending.resize(base + size_t(n - from) * size_t(d->channels));
        float* out = d->pending.data() + base;
        for (int i = from; i < n; ++i)
          for (int c = 0; c < d->channels; ++c) *out++ = SampleAt(d->frame, c, i, d->channels);
      }
      lav::av_frame_unref(d->frame);
      if (from < n) return true;
      continue;
    }
    if (r == AVERROR_EOF) {
      d->drained = true;
      return false;
    }
    if (r != AVERROR(EAGAIN)) return false;
    // The decoder wants more input.
    for (;;) {
      r = lav::av_read_frame(d->fmt, d->packet);
      if (r < 0) {
        lav::avcodec_send_packet(d->codec, nullptr);  // flush what the decoder holds
        break;
      }
      if (d->packet->stream_index != d->stream) {
        lav::av_packet_unref(d->packet);
        continue;
      }
      r = lav::avcodec_send_packet(d->codec, d->packet);
      lav::av_packet_unref(d->packet);
      if (r == 0 || r == AVERROR(EAGAIN)) break;
      // A damaged packet: skip it and go on with the next.
    }
  }
}

bool SeekFrom(FfDecoder* d, std::int64_t ts);

std::int64_t PendingFrames(const FfDecoder* d) {
  return std::int64_t((d->pending.size() - d->pendingPos) / size_t(d->channels));
}

// Frame position of the next frame Read() hands out.
std::int64_t ReadPosition(const FfDecoder* d) { return d->nextFrame - PendingFrames(d); }

std::int64_t CountFrames(FfDecoder* d) {
  std::int64_t total = 0;
  while (lav::av_read_frame(d->fmt, d->packet) >= 0) {
    if (d->packet->stream_index == d->stream) total += d->packet->duration;
    lav::av_packet_unref(d->packet);
  }
  std::int64_t frames = total > 0 ? lav::av_rescale_q(total, d->tb, AVRational{1, d->rate}) : -1;
  if (!SeekFrom(d, d->firstPts) || !DecodeNext(d, -1)) return -1;
  return frames;
}

std::int64_t FileSize(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 ? std::int64_t(st.st_size) : -1;
}

sv_decoder* Open(const char* path, sv_decoder_info* info) {
  if (!path || !info) return nullptr;
  if (!LoadLibav()) return nullptr;
  auto* d = new (std::nothrow) FfDecoder;
  if (!d) return nullptr;
  // Probing through our own I/O context with an empty name means the extension cannot sway the
  // choice of container: only the bytes do.
  AVIOContext* io = nullptr;
  std::string url = std::string("file:") + path;
  if (lav::avio_open(&io, url.c_str(), AVIO_FLAG_READ) < 0) {
    delete d;
    return nullptr;
  }
  d->fmt = lav::avformat_alloc_context();
  if (!d->fmt) {
    lav::avio_closep(&io);
    delete d;
    return nullptr;
  }
  d->fmt->pb = io;
  d->fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
  auto fail = [&]() -> sv_decoder* {
    delete d;  // closes the format context and its I/O context
    return nullptr;
  };
  if (lav::avformat_open_input(&d->fmt, "", nullptr, nullptr) < 0) {
    d->fmt = nullptr;  // freed by avformat_open_input on failure
    lav::avio_closep(&io);
    delete d;
    return nullptr;
  }
  if (!ContainerAllowed(d->fmt->iformat) || lav::avformat_find_stream_info(d->fmt, nullptr) < 0)
    return fail();
  const AVCodec* codec = nullptr;
  d->stream = lav::av_find_best_stream(d->fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (d->stream < 0 || !codec) return fail();
  AVStream* st = d->fmt->streams[d->stream];
  for (unsigned i = 0; i < d->fmt->nb_streams; ++i)
    if (int(i) != d->stream) d->fmt->streams[i]->discard = AVDISCARD_ALL;
  d->codec = lav::avcodec_alloc_context3(codec);
  if (!d->codec || lav::avcodec_parameters_to_context(d->codec, st->codecpar) < 0) return fail();
  d->codec->pkt_timebase = st->time_base;
  if (lav::avcodec_open2(d->codec, codec, nullptr) < 0) return fail();
  d->packet = lav::av_packet_alloc();
  d->frame = lav::av_frame_alloc();
  if (!d->packet || !d->frame) return fail();
  d->rate = d->codec->sample_rate > 0 ? d->codec->sample_rate : st->codecpar->sample_rate;
  d->channels = d->codec->ch_layout.nb_channels > 0 ? d->codec->ch_layout.nb_channels
                                                    : st->codecpar->ch_layout.nb_channels;
  d->tb = st->time_base;
  if (d->rate <= 0 || d->channels <= 0 || d->channels > 32 || d->tb.num <= 0 || d->tb.den <= 0) return fail();

  // The first frame proves that the content decodes, and its pts anchors every later position.
  if (!DecodeNext(d, -1)) return fail();
  if (d->firstPts == AV_NOPTS_VALUE) d->firstPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;

  if (d->fmt->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
    // A guess from the bit rate (raw AAC): count the packets instead, then go back to the top.
    d->length = CountFrames(d);
  } else if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
    d->length = lav::av_rescale_q(st->duration, d->tb, AVRational{1, d->rate});
    // Ogg granules count the Opus pre-skip, which the decoder drops from the sound.
    if (std::strcmp(d->fmt->iformat->name, "ogg") == 0 && st->codecpar->initial_padding > 0)
      d->length = std::max<std::int64_t>(0, d->length - st->codecpar->initial_padding);
  } else if (d->fmt->duration != AV_NOPTS_VALUE && d->fmt->duration > 0) {
    d->length = lav::av_rescale_q(d->fmt->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, d->rate});
  }

  // FFmpeg honours an MP4 edit list's priming, but ends the sound at the edit's duration in the
  // movie's time scale (often milliseconds): an encoder that wrote the exact end into the sample
  // table (FFmpeg's own AAC encoder) would lose up to a scale step of sound at every song joint.
  if (std::strcmp(d->fmt->iformat->name, kContainers[0]) == 0 && st->id > 0)
    if (const std::optional<Mp4Timing> t = Mp4Timing::FromFile(path, std::uint32_t(st->id))) {
      const std::int64_t played = t->PlayedLength();
      if (played > 0 && t->mediaTimescale <= INT32_MAX)
        d->length = lav::av_rescale_q(played, AVRational{1, int(t->mediaTimescale)}, AVRational{1, d->rate});
    }

  info->sample_rate = d->rate;
  info->channels = d->channels;
  info->length_frames = d->length;
  info->file_size = FileSize(path);
  return reinterpret_cast<sv_decoder*>(d);
}

int32_t Read(sv_decoder* handle, float* out, int32_t frames) {
  auto* d = reinterpret_cast<FfDecoder*>(handle);
  if (!d || !out || frames <= 0) return 0;
  int32_t done = 0;
  while (done < frames) {
    size_t avail = (d->pending.size() - d->pendingPos) / size_t(d->channels);
    if (avail == 0) {
      d->pending.clear();
      d->pendingPos = 0;
      if (d->drained || !DecodeNext(d, -1)) break;
      continue;
    }
    size_t n = std::min<size_t>(avail, size_t(frames - done));
    // The container's length is the truth: encoders pad the last block (AAC by up to 1023
    // frames), and that padding is not part of the sound.
    if (d->length >= 0) {
      std::int64_t left = d->length - ReadPosition(d);
      if (left <= 0) break;
      n = std::min<size_t>(n, size_t(left));
    }
    std::memcpy(out + size_t(done) * size_t(d->channels), d->pending.data() + d->pendingPos,
                n * size_t(d->channels) * sizeof(float));
    d->pendingPos += n * size_t(d->channels);
    done += int32_t(n);
  }
  return done;
}

bool SeekFrom(FfDecoder* d, std::int64_t ts) {
  if (lav::av_seek_frame(d->fmt, d->stream, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
  lav::avcodec_flush_buffers(d->codec);
  d->pending.clear();
  d->pendingPos = 0;
  d->drained = false;
  d->nextFrame = lav::av_rescale_q(ts - d->firstPts, d->tb, AVRational{1, d->rate});
  return true;
}

int32_t Seek(sv_decoder* handle, int64_t frame) {
  auto* d = reinterpret_cast<FfDecoder*>(handle);
  if (!d || frame < 0) return 0;
  const std::int64_t ts = d->firstPts + lav::av_rescale_q(frame, AVRational{1, d->rate}, d->tb);
  if (!SeekFrom(d, ts)) return 0;
  // Decode from the packet found and drop the sound before the target, so that the next read
  // starts at that very frame. If the container put us after it, start over from the top.
  bool got = DecodeNext(d, frame);
  if (got && ReadPosition(d) > frame) {
    if (!SeekFrom(d, std::min<std::int64_t>(d->firstPts, 0))) return 0;
    got = DecodeNext(d, frame);
  }
  if (!got) {
    // At or past the end: nothing more to read, which is a valid place to be.
    d->pending.clear();
    d->pendingPos = 0;
    d->drained = true;
  }
  return 1;
}

int64_t Length(sv_decoder* handle) {
  auto* d = reinterpret_cast<FfDecoder*>(handle);
  return d ? d->length : -1;
}

void Close(sv_decoder* handle) { delete reinterpret_cast<FfDecoder*>(handle); }

const sv_decoder_format kFormats[] = {
    {0x10b01u, "MPEG-4 Audio (AAC, ALAC)", "*.m4a;*.mp4;*.m4b"},
    {0x10b00u, "AAC", "*.aac"},
    {0x11200u, "Opus", "*.opus"},
    {0x10300u, "Windows Media Audio", "*.wma"},
    {0x10700u, "Monkey's Audio", "*.ape"},
    {0x10500u, "WavPack", "*.wv"},
    {0x10006u, "AIFF", "*.aif;*.aiff;*.aifc"},
};

}  // namespace

extern "C" SV_DECODER_PLUGIN_EXPORT const sv_decoder_plugin sonvale_decoder_plugin = {
    SV_DECODER_PLUGIN_MAGIC,
    1,
    1,
    sizeof(kFormats) / sizeof(kFormats[0]),
    kFormats,
    Open,
    Read,
    Seek,
    Length,
    Close,
};
