// Tag reader on raw bytes: the first byte picks the file type TagLib is told (or none, so that the
// content decides), the next bytes up to a NUL are a format, the rest is the file.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "NamedStream.h"
#include "audio/AudioLibrary.h"
#include "audio/TagFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kNames[] = {"",       "a.mp3", "a.ogg", "a.flac", "a.ape", "a.m4a", "a.wma",
                                       "a.opus", "a.wv",  "a.mpc", "a.tta",  "a.wav", "a.aiff"};
  const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
  const char* begin = reinterpret_cast<const char*>(data) + 1;
  const char* end = reinterpret_cast<const char*>(data) + size;
  const char* nul = begin;
  while (nul < end && *nul != '\0') ++nul;
  const QString format = QString::fromUtf8(begin, qsizetype(nul - begin));
  const char* file = nul < end ? nul + 1 : end;

  NamedStream stream(TagLib::ByteVector(file, unsigned(end - file)), name);
  const TagFormat::Blocks blocks = TagFormat::ReadBlocks(&stream);
  for (int type : {AudioLibrary::TagID3v2, AudioLibrary::TagOgg, AudioLibrary::TagApe, AudioLibrary::TagMp4,
                   AudioLibrary::TagWma, AudioLibrary::TagID3})
    TagFormat::EvaluateType(blocks, format, type);
  TagFormat::EvaluateAny(blocks, format);
  TagFormat::Fields f;
  f.title = format;
  TagFormat::Evaluate(format, f);
  return 0;
}
