#pragma once
// The cue sheet a single-file image carries inside itself, as single-file rippers write it: a
// CUESHEET Vorbis comment (FLAC, Ogg), a CUESHEET item of an APE tag (WavPack, Monkey's Audio,
// MP3), an ID3v2 TXXX frame described CUESHEET (MP3), or FLAC's own cue-sheet metadata block
// (track positions only). Only the few blocks that can hold one are read, never the sound, so
// that adding a folder of thousands of songs stays a matter of a few reads per song.

#include <QByteArray>
#include <QString>
#include <functional>

namespace EmbeddedCueSheet {

// Up to `n` bytes of the file from `offset`; fewer at its end.
using ReadAt = std::function<QByteArray(qint64 offset, qint64 n)>;

// A block larger than this is not a cue sheet (nor a block a sheet stands in) and is not read.
constexpr qint64 kMaxSheetBytes = 1 << 20;

// Whether a file of this name may hold a sheet: .flac, .ogg, .oga, .wv, .ape, .mp3.
bool MayHold(const QString& path);
// The sheet's text, empty when the file holds none. A text sheet is preferred to FLAC's block,
// which names no titles. The block's positions are written as INDEX 01 times of 75 frames a
// second.
QString Read(const QString& path);
QString Read(qint64 fileSize, const ReadAt& readAt);

}  // namespace EmbeddedCueSheet
