#pragma once
// Lyrics stored in a song's tags, as lines of LRC text for the lyrics parser: ID3v2 SYLT
// (synchronised, turned into timed lines), ID3v2 USLT, Vorbis comments LYRICS / UNSYNCEDLYRICS,
// APE Lyrics and MP4 ©lyr, each candidate in that order.

#include <QString>
#include <QStringList>
#include <vector>

namespace TagLib {
class IOStream;
}

namespace TagLyrics {

struct Candidate {
  QString source;  // "sylt", "uslt", "vorbis", "ape" or "mp4"
  QStringList lines;
  // The legacy encoding of a text stored without one (LegacyText::Decoded), empty otherwise.
  QString encoding;
  double confidence = 1.0;
};

// Every lyrics text of the song's tags, in the order they are tried; none when the file is not a
// regular file or has no such tag. `choice` names the encoding chosen for the file's unmarked
// texts; empty to tell it from them.
std::vector<Candidate> Read(const QString& songFile, const QString& choice = QString());
// The same over an open stream, whose name's extension tells the file type.
std::vector<Candidate> Read(TagLib::IOStream& stream, const QString& choice = QString());

// One SYLT entry: its time in milliseconds and its text. An entry whose text begins with a line
// break starts a new line; without any line break each entry is a line of its own. Lines of
// several entries keep each entry's time as a word time.
struct SyncedText {
  unsigned int milliseconds;
  QString text;
};
QStringList LinesOfSynced(const std::vector<SyncedText>& entries);

}  // namespace TagLyrics
