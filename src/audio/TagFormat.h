#pragma once
// The tag reader's two halves: the tag blocks of one file, read with TagLib, and the format
// language that builds one text from a block ("%IFV2(%ALBM,%ICAP(%ALBM),%AART)~*...").

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/LegacyText.h"

namespace TagLib {
class IOStream;
}

namespace TagFormat {

// The texts of one tag block that the format language can name.
struct Fields {
  QString title, artist, album, track, year, genre, comment;
  QString albumArtist, composer, copyright, subtitle, disc;
  // The legacy encoding the block's unmarked texts were read in (LegacyText::Decoded), empty when
  // it had none or they were UTF-8.
  QString encoding;
  double confidence = 1.0;
  // A block that holds none of these texts reads as no block at all.
  bool HasText() const;
};

// Every block a file has, by the tag type numbers of AudioLibrary::TagType.
struct Blocks {
  std::optional<Fields> id3v2, ogg, ape, mp4, wma, id3v1;
  const std::optional<Fields>* ByType(int tagType) const;
};

// Evaluates `format` over one block. Fields: %TITL %ARTI %ALBM %GNRE %YEAR %CMNT %TRCK %COMP
// %COPY %SUBT %AART %DISC; functions: %IFV1(x,a) %IFV2(x,a,b) %ICAP(x) %IUPC(x) %ILWC(x)
// %ITRM(x) %UTF8(x); %%, %(, %) and %, stand for the character itself; anything else is literal.
QString Evaluate(const QString& format, const Fields& fields);

// Capitals at the start of every word that has none yet; the other letters, and every word that
// already has a capital (iPod, McCartney), stay as the tag has them.
QString Capitalise(const QString& text);

// The blocks of the file at `path`, or of `stream` (whose name() gives the type by extension;
// the content decides when the name does not). Nothing when TagLib does not know the file.
// `choice` names the encoding chosen for the file's unmarked texts; empty to tell it from them.
Blocks ReadBlocks(const QString& path, const QString& choice = QString());
Blocks ReadBlocks(TagLib::IOStream* stream, const QString& choice = QString());

// Text of the block of `tagType`, empty when the file has no such block with text.
QString EvaluateType(const Blocks& blocks, const QString& format, int tagType);
// Text of the first block with text: ID3v2, Ogg, APE, MP4, WMA, then ID3v1.
QString EvaluateAny(const Blocks& blocks, const QString& format);

// Texts that tags store without an encoding of their own (ID3v1 fields, ISO-8859-1 frames of
// ID3v2) come out of TagLib with their bytes kept as they are, so that every such text of one
// block is read together by the legacy encoding rule (short fields borrow the evidence of longer
// ones). Installed once, for the whole process.
void InstallLegacyTextHandlers();
// Reads the kept bytes of `texts` (as TagLib hands them out after InstallLegacyTextHandlers) as
// one text; texts without kept bytes stay as they are. Returns how they were read.
LegacyText::Decoded ResolveLegacyTexts(QStringList& texts, const QString& choice = QString());

}  // namespace TagFormat
