/* Broken decoder plug-ins for the host's refusal tests. One source, one fault per build:
 * BAD_MAGIC, BAD_VERSION, NO_FORMATS, NO_SYMBOL, NULL_CALL, EMPTY_NAME. */
#include <stddef.h>

#include "sonvale/decoder_plugin.h"

static sv_decoder* Open(const char* path, sv_decoder_info* info) {
  (void)path;
  (void)info;
  return NULL;
}
static int32_t Read(sv_decoder* d, float* out, int32_t frames) {
  (void)d;
  (void)out;
  (void)frames;
  return 0;
}
__attribute__((unused)) static int32_t Seek(sv_decoder* d, int64_t frame) {
  (void)d;
  (void)frame;
  return 0;
}
static int64_t Length(sv_decoder* d) {
  (void)d;
  return -1;
}
static void Close(sv_decoder* d) { (void)d; }

#ifdef EMPTY_NAME
__attribute__((unused)) static const sv_decoder_format kFormats[] = {{1, "", "*.bad"}};
#else
__attribute__((unused)) static const sv_decoder_format kFormats[] = {{1, "Bad", "*.bad"}};
#endif

#ifdef NO_SYMBOL
/* Exports something, but not the descriptor the host looks for. */
SV_DECODER_PLUGIN_EXPORT const sv_decoder_plugin sonvale_decoder_plugin_old = {
#else
SV_DECODER_PLUGIN_EXPORT const sv_decoder_plugin sonvale_decoder_plugin = {
#endif
#ifdef BAD_MAGIC
    0x12345678u,
#else
    SV_DECODER_PLUGIN_MAGIC,
#endif
#ifdef BAD_VERSION
    SV_DECODER_ABI_VERSION + 1,
    SV_DECODER_ABI_VERSION + 3,
#else
    1,
    1,
#endif
#ifdef NO_FORMATS
    0,
    NULL,
#else
    1,
    kFormats,
#endif
    Open,
    Read,
#ifdef NULL_CALL
    NULL,
#else
    Seek,
#endif
    Length,
    Close};
