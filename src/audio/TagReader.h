#pragma once
// The tags add-on: evaluates a format string over a stream's tag blocks.

#include <QString>

#include "audio/AudioLibrary.h"

namespace TagReader {

// Text from the tag block of the given type, empty when the stream has no such block.
QString ReadEx(AudioLibrary::Library& library, AudioLibrary::Handle stream, const QString& format,
               int tagType);
// Text from any tag block the stream has.
QString Read(AudioLibrary::Library& library, AudioLibrary::Handle stream, const QString& format);

}  // namespace TagReader
