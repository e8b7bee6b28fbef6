// The tag reader: tag blocks by type, the any-block order, legacy code pages, and the format
// language.

#include <gtest/gtest.h>

#include "audio/AudioLibrary.h"
#include "audio/TagFormat.h"
#include "audio/TagReader.h"

namespace {

const QString kData = QStringLiteral(SV_TEST_DATA "/info/");
const QString kFields = QStringLiteral("%TITL|%ARTI|%ALBM|%TRCK|%YEAR|%AART");

struct BlockCase {
  const char* file;
  int type;
  const char* expected;  // empty: the file has no such block
};

TEST(TagReaderBlocks, EachBlockTypeGivesItsOwnFields) {
  const BlockCase cases[] = {
      {"v23.mp3", AudioLibrary::TagID3v2, "hello world|some artist||7/12|2004|Various"},
      {"v24.mp3", AudioLibrary::TagID3v2, "中文標題|歌手|專輯|3|2010|"},
      {"v1.mp3", AudioLibrary::TagID3, "only v1|v1 artist|v1 album|5|1999|"},
      {"v1.mp3", AudioLibrary::TagID3v2, ""},
      {"v1.mp3", AudioLibrary::TagApe, ""},
      {"ape.mp3", AudioLibrary::TagApe, "ape title|ape artist|ape album|2/9|2001|"},
      {"ape.mp3", AudioLibrary::TagID3v2, ""},
      {"tags.ogg", AudioLibrary::TagOgg, "ogg title|ogg artist|ogg album|4|2002|ogg various"},
      {"tags.flac", AudioLibrary::TagOgg, "flac title|||||"},
      {"tags.m4a", AudioLibrary::TagMp4, "m4a title|m4a artist||9/10|2003|m4a various"},
      {"tags.m4a", AudioLibrary::TagOgg, ""},
      {"tags.wma", AudioLibrary::TagWma, "wma title|wma artist|wma album|11|2005|"},
      // Texts stored without an encoding of their own are Big5 here, not Latin-1.
      {"big5v1.mp3", AudioLibrary::TagID3, "測試歌曲|歌手||||"},
      {"apic1.mp3", AudioLibrary::TagID3v2, "測試歌曲|||||"},
  };
  for (const BlockCase& c : cases) {
    const TagFormat::Blocks blocks = TagFormat::ReadBlocks(kData + c.file);
    EXPECT_EQ(TagFormat::EvaluateType(blocks, kFields, c.type).toStdString(), c.expected)
        << c.file << " type " << c.type;
  }
}

TEST(TagReaderBlocks, AnyBlockFallsBackToId3v1AndMissingFileGivesNothing) {
  EXPECT_EQ(TagFormat::EvaluateAny(TagFormat::ReadBlocks(kData + "v1.mp3"), "%TITL"), "only v1");
  EXPECT_EQ(TagFormat::EvaluateAny(TagFormat::ReadBlocks(kData + "ape.mp3"), "%TITL"), "ape title");
  // A format naming only fields this block lacks goes on to the next block with text.
  EXPECT_EQ(TagFormat::EvaluateAny(TagFormat::ReadBlocks(kData + "v23.mp3"), "%CMNT"), "");
  EXPECT_EQ(TagFormat::EvaluateAny(TagFormat::ReadBlocks(kData + "missing.mp3"), "%TITL"), "");
}

TEST(TagReaderStream, ReadsTheFileOfTheStream) {
  AudioLibrary::Library lib;
  ASSERT_TRUE(lib.Init(0, 44100));
  const AudioLibrary::Handle v23 = lib.StreamCreateFile(kData + "v23.mp3");
  const AudioLibrary::Handle v1 = lib.StreamCreateFile(kData + "v1.mp3");
  ASSERT_NE(v23, 0u);
  ASSERT_NE(v1, 0u);
  EXPECT_EQ(TagReader::ReadEx(lib, v23, "%ICAP(%TITL)", AudioLibrary::TagID3v2), "Hello World");
  EXPECT_EQ(TagReader::ReadEx(lib, v1, "%TITL", AudioLibrary::TagID3v2), "");
  EXPECT_EQ(TagReader::Read(lib, v1, "%TITL"), "only v1");
  // Alternating between two streams must not hand one stream the other's tags.
  EXPECT_EQ(TagReader::ReadEx(lib, v23, "%TITL", AudioLibrary::TagID3v2), "hello world");
  EXPECT_EQ(TagReader::Read(lib, 0, "%TITL"), "");
  lib.StreamFree(v23);
  lib.StreamFree(v1);
  lib.Free();
}

// Each library numbers its own streams: the same handle in another library is another file.
TEST(TagReaderStream, SameHandleOfAnotherLibraryIsReadAgain) {
  AudioLibrary::Library first, second;
  ASSERT_TRUE(first.Init(0, 44100) && second.Init(0, 44100));
  const AudioLibrary::Handle a = first.StreamCreateFile(kData + "v1.mp3");
  const AudioLibrary::Handle b = second.StreamCreateFile(kData + "ape.mp3");
  ASSERT_EQ(a, b);
  EXPECT_EQ(TagReader::Read(first, a, "%TITL"), "only v1");
  EXPECT_EQ(TagReader::Read(second, b, "%TITL"), "ape title");
}

TEST(TagFormatLanguage, EvaluatesTheLanguageNotOneString) {
  TagFormat::Fields f;
  f.title = "hello world";
  f.albumArtist = "Various";
  f.track = "7/12";
  f.composer = "bach";
  const QString player =
      "%UTF8(%IFV2(%ALBM,%ICAP(%ALBM),%AART)~*%IFV2(%ARTI,%ICAP(%ARTI),%COMP)~*%IFV1(%TITL,%ICAP(%TITL))~*%"
      "IFV1("
      "%TRCK,%TRCK)~*%YEAR~*%IFV1(%GNRE,%GNRE)~*)";
  const struct {
    QString format, expected;
  } cases[] = {
      {player, "Various~*bach~*Hello World~*7/12~*~*~*"},
      {"%IFV1(%ALBM,x)|%IFV1(%TITL,yes)|%IFV2(%ALBM,a,b)", "|yes|b"},
      {"%IUPC(%TITL) %ILWC(ABC) [%ITRM(  t  )]", "HELLO WORLD abc [t]"},
      {"100%% %(x%, y%) a,b)", "100% (x, y) a,b)"},
      {"%ICAP(don't stop 2nd-time)", "Don't Stop 2nd-Time"},
      // A word with capitals of its own keeps its form.
      {"%ICAP(iPod mix: U2 vs. R.E.M. McCartney DJ the xx)", "iPod Mix: U2 Vs. R.E.M. McCartney DJ The Xx"},
      {"%XXXX %TIT %", "%XXXX %TIT %"},
      {"%ICAP(%TITL", "Hello World"},  // an unclosed call runs to the end
      {"%IFV2(%TITL,%IFV2(%ALBM,in,out))", "out"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TagFormat::Evaluate(c.format, f).toStdString(), c.expected.toStdString())
        << qPrintable(c.format);
}

TEST(TagFormatLanguage, DeepNestingStaysBounded) {
  TagFormat::Fields f;
  f.title = "t";
  QString format;
  for (int i = 0; i < 100000; ++i) format += "%ICAP(";
  format += "%TITL";
  const QString out = TagFormat::Evaluate(format, f);
  EXPECT_TRUE(out.endsWith("%ICAP(T")) << qPrintable(out.right(20));
  EXPECT_GT(out.size(), 1000);  // the calls beyond the depth limit are kept as text
}

}  // namespace
