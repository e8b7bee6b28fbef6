/* Sonvale decoder plug-in interface.
 *
 * A decoder plug-in is a shared object (installed as Plugin/<name>.dll beside the player) that
 * exports one data symbol, SV_DECODER_PLUGIN_SYMBOL, of type sv_decoder_plugin. The host reads
 * the descriptor once, right after loading the object, and refuses the plug-in when:
 *   - the symbol is missing,
 *   - magic is not SV_DECODER_PLUGIN_MAGIC,
 *   - the range abi_min..abi_max does not contain SV_DECODER_ABI_VERSION,
 *   - format_count is 0, formats is NULL, or a format lacks its name or extension list,
 *   - any of the calls below is NULL.
 * A loaded plug-in is never unloaded while the program runs, so the descriptor, its format texts
 * and its code may be static.
 *
 * Sound is handed over as interleaved 32-bit float frames (-1..1) in the file's own sample rate
 * and channel count; the host resamples and mixes.
 *
 * Threads:
 *   - open() may be called from any thread, and for different files at the same time from
 *     several threads (the player opens short-lived streams to read song details while one plays).
 *     A plug-in therefore keeps no unsynchronised mutable global state.
 *   - read(), seek(), length() and close() on one decoder are never called at the same time; they
 *     may come from different threads one after another (read() and seek() typically from the
 *     host's decoding thread, close() from the thread that frees the stream).
 *   - Different decoders are independent and may be used at the same time from different threads.
 *
 * C only: this header is included by the host's C++ and by plug-ins written in C or C++.
 */
#ifndef SONVALE_DECODER_PLUGIN_H
#define SONVALE_DECODER_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* "SVDP" read as a little-endian 32-bit number. */
#define SV_DECODER_PLUGIN_MAGIC 0x50445653u
/* The ABI version this header describes; the host accepts a plug-in whose range contains it. */
#define SV_DECODER_ABI_VERSION 1u
/* The exported descriptor's name, for dlsym(). */
#define SV_DECODER_PLUGIN_SYMBOL "sonvale_decoder_plugin"

#if defined(__GNUC__) || defined(__clang__)
#define SV_DECODER_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define SV_DECODER_PLUGIN_EXPORT
#endif

/* One file type the plug-in decodes, as the file-open dialog shows it. */
typedef struct sv_decoder_format {
  uint32_t type;    /* channel type number, e.g. 0x10900 for FLAC */
  const char* name; /* NUL-terminated UTF-8 (else read in the player's legacy code page), e.g. "FLAC" */
  const char* exts; /* NUL-terminated, ";"-separated patterns, e.g. "*.flac" or "*.m4a;*.mp4" */
} sv_decoder_format;

/* What open() reports about a file it accepted. */
typedef struct sv_decoder_info {
  int32_t sample_rate;   /* Hz, > 0 */
  int32_t channels;      /* 1..32 */
  int64_t length_frames; /* frames at sample_rate; -1 when unknown */
  int64_t file_size;     /* bytes */
} sv_decoder_info;

/* A plug-in's own decoder state. */
typedef struct sv_decoder sv_decoder;

typedef struct sv_decoder_plugin {
  uint32_t magic;   /* SV_DECODER_PLUGIN_MAGIC */
  uint32_t abi_min; /* oldest ABI version the plug-in implements */
  uint32_t abi_max; /* newest ABI version the plug-in implements */
  uint32_t format_count;
  const sv_decoder_format* formats;

  /* Opens the file at `path` (UTF-8, as the file system spells it) when its content is one the
   * plug-in decodes; the file's name and extension must not decide. Fills *info and returns a
   * decoder, or returns NULL (info untouched or garbage) for anything else. */
  sv_decoder* (*open)(const char* path, sv_decoder_info* info);
  /* Reads up to `frames` frames into `out` (frames * channels floats). Returns the frames
   * written, 0 at the end, -1 on an error (treated as the end). */
  int32_t (*read)(sv_decoder* decoder, float* out, int32_t frames);
  /* Seeks to frame `frame` at the file's own rate; the next read() starts exactly there.
   * Returns 1 on success, 0 on failure (the position is then unspecified). */
  int32_t (*seek)(sv_decoder* decoder, int64_t frame);
  /* The length in frames, -1 when unknown. */
  int64_t (*length)(sv_decoder* decoder);
  /* Frees the decoder; NULL is allowed. */
  void (*close)(sv_decoder* decoder);
} sv_decoder_plugin;

#ifdef __cplusplus
}
#endif

#endif /* SONVALE_DECODER_PLUGIN_H */
