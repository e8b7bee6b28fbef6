// FLAC decoder plug-in on libFLAC: native FLAC files, exact length from STREAMINFO and seeks
// exact to the sample.
#include <FLAC/stream_decoder.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "sonvale/decoder_plugin.h"

namespace {

struct FlacDecoder {
  FLAC__StreamDecoder* dec = nullptr;
  int rate = 0;
  int channels = 0;
  int bits = 0;
  std::int64_t total = -1;
  std::vector<float> pending;  // decoded interleaved frames not yet handed out
  size_t pendingPos = 0;       // in floats
  bool eof = false;
  bool streamError = false;
  // The last sample a seek was found to reach, once a failed seek has looked for it; -1 until
  // then. Far below STREAMINFO's total only in a file cut short.
  std::int64_t lastSeekable = -1;

  ~FlacDecoder() {
    if (dec) {
      FLAC__stream_decoder_finish(dec);
      FLAC__stream_decoder_delete(dec);
    }
  }
};

FLAC__StreamDecoderWriteStatus OnWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                       const FLAC__int32* const buffer[], void* client) {
  auto* d = static_cast<FlacDecoder*>(client);
  const unsigned blocksize = frame->header.blocksize;
  const unsigned ch = frame->header.channels;
  const unsigned bits = frame->header.bits_per_sample ? frame->header.bits_per_sample : unsigned(d->bits);
  // A frame whose layout differs from STREAMINFO cannot be mixed into the stream's format.
  if (int(ch) != d->channels || bits == 0 || bits > 32) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  const float scale = 1.0f / float(1ull << (bits - 1));
  // Frames already handed out are dropped before new ones are appended.
  if (d->pendingPos > 0) {
    d->pending.erase(d->pending.begin(), d->pending.begin() + std::ptrdiff_t(d->pendingPos));
    d->pendingPos = 0;
  }
  size_t base = d->pending.size();
  d->pending.resize(base + size_t(blocksize) * ch);
  float* out = d->pending.data() + base;
  for (unsigned i = 0; i < blocksize; ++i)
    for (unsigned c = 0; c < ch; ++c) *out++ = float(buffer[c][i]) * scale;
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* meta, void* client) {
  auto* d = static_cast<FlacDecoder*>(client);
  if (meta->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  d->rate = int(meta->data.stream_info.sample_rate);
  d->channels = int(meta->data.stream_info.channels);
  d->bits = int(meta->data.stream_info.bits_per_sample);
  d->total = meta->data.stream_info.total_samples ? std::int64_t(meta->data.stream_info.total_samples) : -1;
}

void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) {
  // Lost sync and bad frames are skipped by libFLAC; remember them only for the header check.
  static_cast<FlacDecoder*>(client)->streamError = true;
}

// Native FLAC starts with "fLaC", possibly after an ID3v2 tag. Checking this first keeps other
// files from being scanned end to end by libFLAC's search for a stream.
bool LooksLikeFlac(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  unsigned char head[10] = {};
  bool ok = false;
  if (std::fread(head, 1, 10, f) == 10) {
    long at = 0;
    if (std::memcmp(head, "ID3", 3) == 0 && head[3] < 0xFF && head[4] < 0xFF &&
        !((head[6] | head[7] | head[8] | head[9]) & 0x80)) {
      long size = (long(head[6]) << 21) | (long(head[7]) << 14) | (long(head[8]) << 7) | long(head[9]);
      at = 10 + size + ((head[5] & 0x10) ? 10 : 0);
    }
    unsigned char magic[4] = {};
    if (std::fseek(f, at, SEEK_SET) == 0 && std::fread(magic, 1, 4, f) == 4)
      ok = std::memcmp(magic, "fLaC", 4) == 0;
  }
  std::fclose(f);
  return ok;
}

sv_decoder* Open(const char* path, sv_decoder_info* info) {
  if (!path || !info || !LooksLikeFlac(path)) return nullptr;
  auto* d = new (std::nothrow) FlacDecoder;
  if (!d) return nullptr;
  d->dec = FLAC__stream_decoder_new();
  if (!d->dec) {
    delete d;
    return nullptr;
  }
  FLAC__stream_decoder_set_md5_checking(d->dec, false);
  if (FLAC__stream_decoder_init_file(d->dec, path, OnWrite, OnMetadata, OnError, d) !=
          FLAC__STREAM_DECODER_INIT_STATUS_OK ||
      !FLAC__stream_decoder_process_until_end_of_metadata(d->dec) || d->rate <= 0 || d->channels <= 0 ||
      d->bits < 4 || d->bits > 32) {
    delete d;
    return nullptr;
  }
  struct stat st {};
  info->sample_rate = d->rate;
  info->channels = d->channels;
  info->length_frames = d->total;
  info->file_size = ::stat(path, &st) == 0 ? std::int64_t(st.st_size) : -1;
  return reinterpret_cast<sv_decoder*>(d);
}

int32_t Read(sv_decoder* handle, float* out, int32_t frames) {
  auto* d = reinterpret_cast<FlacDecoder*>(handle);
  if (!d || !out || frames <= 0) return 0;
  int32_t done = 0;
  while (done < frames) {
    size_t avail = (d->pending.size() - d->pendingPos) / size_t(d->channels);
    if (avail == 0) {
      if (d->eof) break;
      d->pending.clear();
      d->pendingPos = 0;
      if (!FLAC__stream_decoder_process_single(d->dec)) {
        d->eof = true;
        break;
      }
      // process_single also reports success once the decoder has stopped for good (end of
      // stream, or aborted by a frame that does not fit the stream): only the two decoding
      // states can still give sound.
      const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(d->dec);
      if (state != FLAC__STREAM_DECODER_SEARCH_FOR_FRAME_SYNC && state != FLAC__STREAM_DECODER_READ_FRAME &&
          d->pending.size() == d->pendingPos)
        d->eof = true;
      continue;
    }
    size_t n = std::min<size_t>(avail, size_t(frames - done));
    std::memcpy(out + size_t(done) * size_t(d->channels), d->pending.data() + d->pendingPos,
                n * size_t(d->channels) * sizeof(float));
    d->pendingPos += n * size_t(d->channels);
    done += int32_t(n);
  }
  return done;
}

bool SeekTo(FlacDecoder* d, std::int64_t frame) {
  if (FLAC__stream_decoder_seek_absolute(d->dec, FLAC__uint64(frame))) return true;
  // A failed seek leaves the decoder in SEEK_ERROR (or ABORTED after a frame that did not fit);
  // flush so that later calls work again.
  const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(d->dec);
  if (state == FLAC__STREAM_DECODER_SEEK_ERROR || state == FLAC__STREAM_DECODER_ABORTED)
    FLAC__stream_decoder_flush(d->dec);
  return false;
}

// How far seeks reach, to within one probe step. A file cut short has its frames up to where its
// bytes stop and none after: every target before that point is reached, none beyond it.
std::int64_t LastSeekable(FlacDecoder* d) {
  if (d->lastSeekable >= 0) return d->lastSeekable;
  constexpr std::int64_t kStep = 4096;  // a usual block: finer probes find no other frames
  std::int64_t lo = 0, hi = d->total;   // lo is reached, hi is not
  if (!SeekTo(d, 0)) hi = 0;
  while (hi - lo > kStep) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (SeekTo(d, mid) ? lo : hi) = mid;
  }
  d->lastSeekable = lo;
  return lo;
}

int32_t Seek(sv_decoder* handle, int64_t frame) {
  auto* d = reinterpret_cast<FlacDecoder*>(handle);
  if (!d || frame < 0) return 0;
  d->pending.clear();
  d->pendingPos = 0;
  if (d->total >= 0 && frame >= d->total) {
    // libFLAC refuses a target at or past the end; the stream simply has nothing more to give.
    d->eof = true;
    return 1;
  }
  d->eof = false;
  if (SeekTo(d, frame)) return 1;
  // A target past the readable end of a file cut short: the song has nothing more to give there,
  // as past its real end (playing on from wherever the failed search left the decoder would
  // start the sound again near the beginning). A damaged frame in the middle fails alone, with
  // the seeks beyond it still reached.
  const bool pastReadableEnd = d->total >= 0 && frame > LastSeekable(d);
  d->pending.clear();
  d->pendingPos = 0;
  d->eof = pastReadableEnd;
  return pastReadableEnd ? 1 : 0;
}

int64_t Length(sv_decoder* handle) {
  auto* d = reinterpret_cast<FlacDecoder*>(handle);
  return d ? d->total : -1;
}

void Close(sv_decoder* handle) { delete reinterpret_cast<FlacDecoder*>(handle); }

const sv_decoder_format kFormats[] = {
    {0x10900u, "FLAC", "*.flac"},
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
