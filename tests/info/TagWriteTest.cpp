// Tag edits and measured gains written into each format's own fields, through the safe write: the
// audio stream, the pictures and the other fields stay as they were, and a kill, a full disk or a
// read-only file leave the song whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "audio/ReplayGain.h"
#include "info/GainTagWriter.h"
#include "info/TagEditor.h"

namespace {

const QString kInfo = QStringLiteral(SV_TEST_DATA "/info/");

bool RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
  if (out) *out = p.readAllStandardOutput();
  return true;
}

// The audio packets as the file holds them, copied out by FFmpeg: the same bytes give the same sum.
QByteArray AudioStreamMd5(const QString& path) {
  QByteArray out;
  if (!RunTool("ffmpeg",
               {"-nostdin", "-loglevel", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"},
               &out))
    return {};
  return out.trimmed();
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TagLib::String T(const char* s) { return TagLib::String(s, TagLib::String::UTF8); }

TagLib::ByteVector PictureData() {
  const QByteArray png = FileBytes(kInfo + "pic300x200.png");
  return TagLib::ByteVector(png.constData(), unsigned(png.size()));
}

// A field the edit does not touch, through TagLib's common names.
void AddComment(const QString& path) {
  TagLib::FileRef ref(QFile::encodeName(path).constData());
  ASSERT_FALSE(ref.isNull());
  TagLib::PropertyMap map = ref.file()->properties();
  map.replace("COMMENT", TagLib::StringList(T("keep this")));
  map.replace("ARTIST", TagLib::StringList(T("old artist")));
  ref.file()->setProperties(map);
  ASSERT_TRUE(ref.file()->save());
}

TagLib::FLAC::Picture* NewFlacPicture() {
  auto* p = new TagLib::FLAC::Picture;
  p->setData(PictureData());
  p->setMimeType("image/png");
  p->setType(TagLib::FLAC::Picture::FrontCover);
  return p;
}

// A picture in the format's own place; the data of the first picture back.
void AddPicture(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (path.endsWith(".mp3")) {
    TagLib::MPEG::File f(name.constData());
    auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
    apic->setPicture(PictureData());
    apic->setMimeType("image/png");
    f.ID3v2Tag(true)->addFrame(apic);
    ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone));
  } else if (path.endsWith(".flac")) {
    TagLib::FLAC::File f(name.constData());
    f.addPicture(NewFlacPicture());
    ASSERT_TRUE(f.save());
  } else if (path.endsWith(".ogg") || path.endsWith(".opus")) {
    TagLib::FileRef ref(name.constData());
    dynamic_cast<TagLib::Ogg::XiphComment*>(ref.tag())->addPicture(NewFlacPicture());
    ASSERT_TRUE(ref.save());
  } else if (path.endsWith(".m4a")) {
    TagLib::MP4::File f(name.constData());
    f.tag()->setItem("covr", TagLib::MP4::CoverArtList().append(
                                 TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG, PictureData())));
    ASSERT_TRUE(f.save());
  } else if (path.endsWith(".wv")) {
    TagLib::WavPack::File f(name.constData());
    f.APETag(true)->setItem("Cover Art (Front)", TagLib::APE::Item("Cover Art (Front)", PictureData(), true));
    ASSERT_TRUE(f.save());
  }
}

TagLib::ByteVector PictureOf(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (path.endsWith(".mp3")) {
    TagLib::MPEG::File f(name.constData());
    const auto frames = f.ID3v2Tag(true)->frameList("APIC");
    return frames.isEmpty() ? TagLib::ByteVector()
                            : dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front())->picture();
  }
  if (path.endsWith(".flac")) {
    TagLib::FLAC::File f(name.constData());
    return f.pictureList().isEmpty() ? TagLib::ByteVector() : f.pictureList().front()->data();
  }
  if (path.endsWith(".ogg") || path.endsWith(".opus")) {
    TagLib::FileRef ref(name.constData());
    auto pics = dynamic_cast<TagLib::Ogg::XiphComment*>(ref.tag())->pictureList();
    return pics.isEmpty() ? TagLib::ByteVector() : pics.front()->data();
  }
  if (path.endsWith(".m4a")) {
    TagLib::MP4::File f(name.constData());
    const auto list = f.tag()->item("covr").toCoverArtList();
    return list.isEmpty() ? TagLib::ByteVector() : list.front().data();
  }
  TagLib::WavPack::File f(name.constData());
  const auto& items = f.APETag(true)->itemListMap();
  auto it = items.find("COVER ART (FRONT)");
  return it == items.end() ? TagLib::ByteVector() : it->second.binaryData();
}

TagLib::PropertyMap PropertiesOf(const QString& path) {
  TagLib::FileRef ref(QFile::encodeName(path).constData());
  return ref.isNull() ? TagLib::PropertyMap() : ref.file()->properties();
}

class TagWriteTest : public ::testing::Test {
 protected:
  QString Make(const char* name, const QStringList& codec) {
    const QString path = dir.path() + "/" + name;
    QStringList args = {"-nostdin", "-loglevel", "error", "-y",
                        "-f",       "lavfi",     "-i",    "sine=frequency=440:duration=2:sample_rate=44100",
                        "-ac",      "2"};
    args << codec << path;
    return RunTool("ffmpeg", args) ? path : QString();
  }
  QTemporaryDir dir;
};

struct Format {
  const char* name;
  QStringList codec;
};

const Format kFormats[] = {
    {"song.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
    {"song.flac", {"-c:a", "flac"}},
    {"song.ogg", {"-c:a", "libvorbis"}},
    {"song.opus", {"-c:a", "libopus"}},
    {"song.m4a", {"-c:a", "aac", "-b:a", "96k"}},
    {"song.wv", {"-c:a", "wavpack"}},
};

}  // namespace

TEST_F(TagWriteTest, EditsChangeOnlyTheirFieldsInEveryFormat) {
  TagEditor::Values values;
  values[TagEditor::Title] = QStringLiteral("新的歌名");
  values[TagEditor::Album] = QStringLiteral("專輯 Ä");
  values[TagEditor::AlbumArtist] = QStringLiteral("Various");
  values[TagEditor::Track] = QStringLiteral("3");
  values[TagEditor::Year] = QStringLiteral("1999");
  values[TagEditor::Genre] = QStringLiteral("Pop");
  values[TagEditor::Composer] = QStringLiteral("作曲者");
  values[TagEditor::Lyrics] = QStringLiteral("第一行\n第二行");
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    const QString path = Make(f.name, f.codec);
    ASSERT_FALSE(path.isEmpty());
    AddComment(path);
    AddPicture(path);
    ASSERT_EQ(PictureOf(path), PictureData());
    const QByteArray audio = AudioStreamMd5(path);
    ASSERT_FALSE(audio.isEmpty());
    const TagLib::PropertyMap before = PropertiesOf(path);

    TagEditor editor;
    ASSERT_TRUE(editor.Write(path, values)) << editor.Error().toStdString();
    const auto read = TagEditor::Read(path);
    ASSERT_TRUE(read);
    for (int k = 0; k < TagEditor::KeyCount; ++k)
      if (values[k]) {
        EXPECT_EQ((*read)[k], *values[k]) << TagEditor::KeyNames()[k];
      }
    // Left alone: the artist, the comment, the picture, the sound.
    EXPECT_EQ((*read)[TagEditor::Artist], QStringLiteral("old artist"));
    const TagLib::PropertyMap after = PropertiesOf(path);
    EXPECT_EQ(after["COMMENT"], before["COMMENT"]);
    EXPECT_EQ(PictureOf(path), PictureData());
    EXPECT_EQ(AudioStreamMd5(path), audio);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.tmp-*"}, QDir::Files | QDir::Hidden).isEmpty());

    // An empty value clears its field; a key without a value stays.
    TagEditor::Values clear;
    clear[TagEditor::Composer] = QString();
    ASSERT_TRUE(editor.Write(path, clear));
    EXPECT_EQ((*TagEditor::Read(path))[TagEditor::Composer], QString());
    EXPECT_EQ((*TagEditor::Read(path))[TagEditor::Title], *values[TagEditor::Title]);
  }
}

TEST_F(TagWriteTest, Id3v2KeepsItsVersionAndTheEncodingThatGoesWithIt) {
  struct Case {
    const char* fixture;
    unsigned version;
    TagLib::String::Type encoding;
  };
  for (const Case& c :
       {Case{"v23.mp3", 3, TagLib::String::UTF16}, Case{"v24.mp3", 4, TagLib::String::UTF8}}) {
    SCOPED_TRACE(c.fixture);
    const QString path = dir.path() + "/" + c.fixture;
    ASSERT_TRUE(QFile::copy(kInfo + c.fixture, path));
    const QByteArray audio = AudioStreamMd5(path);
    TagEditor::Values values;
    values[TagEditor::Title] = QStringLiteral("周杰倫");
    values[TagEditor::Year] = QStringLiteral("2003");
    ASSERT_TRUE(TagEditor().Write(path, values));
    TagLib::MPEG::File f(QFile::encodeName(path).constData());
    ASSERT_TRUE(f.hasID3v2Tag());
    EXPECT_EQ(f.ID3v2Tag()->header()->majorVersion(), c.version);
    const auto frames = f.ID3v2Tag()->frameList("TIT2");
    ASSERT_EQ(frames.size(), 1u);
    auto* title = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frames.front());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->textEncoding(), c.encoding);
    EXPECT_EQ(QString::fromStdWString(title->toString().toWString()), QStringLiteral("周杰倫"));
    EXPECT_EQ((*TagEditor::Read(path))[TagEditor::Year], QStringLiteral("2003"));
    EXPECT_EQ(AudioStreamMd5(path), audio);
  }
}

TEST_F(TagWriteTest, WritesThroughASymbolicLinkToItsTarget) {
  const QString path = Make("real.flac", {"-c:a", "flac"});
  const QString link = dir.path() + "/link.flac";
  ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
  TagEditor::Values values;
  values[TagEditor::Title] = QStringLiteral("via link");
  ASSERT_TRUE(TagEditor().Write(link, values));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ((*TagEditor::Read(path))[TagEditor::Title], QStringLiteral("via link"));
}

TEST_F(TagWriteTest, AKillAFullDiskOrAReadOnlyFileLeaveTheSongWhole) {
  const QString path = Make("whole.flac", {"-c:a", "flac"});
  ASSERT_FALSE(path.isEmpty());
  const QByteArray original = FileBytes(path);
  TagEditor::Values values;
  // Large enough that the tag grows the file past its padding.
  values[TagEditor::Lyrics] = QString(20000, QLatin1Char('x'));

  // Killed at each step of the write, in a child process.
  struct KillAt : AtomicFile::Io {
    int step;
    int seen = 0;
    explicit KillAt(int s) : step(s) {}
    void Maybe() {
      if (++seen == step) ::raise(SIGKILL);
    }
    ssize_t Write(int fd, const void* d, size_t n) override {
      Maybe();
      return AtomicFile::Io::Write(fd, d, n);
    }
    int Sync(int fd) override {
      Maybe();
      return AtomicFile::Io::Sync(fd);
    }
    int Rename(const char* a, const char* b) override {
      Maybe();
      return AtomicFile::Io::Rename(a, b);
    }
  };
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    const pid_t child = ::fork();
    if (child == 0) {
      KillAt io(step);
      TagEditor(&io).Write(path, values);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(FileBytes(path), original);
  }

  // A full disk: a file-size limit just above the song, so the copy fits and the grown tag does not.
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(original.size() + 1000), rlim_t(original.size() + 1000)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    TagEditor editor;
    ::_exit(editor.Write(path, values) ? 0 : editor.Error().contains("File too large") ? 3 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(FileBytes(path), original);
  for (const QString& leftover : QDir(dir.path()).entryList({"whole.flac.tmp-*"}, QDir::Files))
    QFile::remove(dir.path() + "/" + leftover);  // the killed children's
  EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp-*"}, QDir::Files).size(), 0);

  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  TagEditor editor;
  EXPECT_FALSE(editor.Write(path, values));
  EXPECT_TRUE(editor.ReadOnly());
  EXPECT_EQ(FileBytes(path), original);
}

TEST_F(TagWriteTest, GainsGoIntoEachFormatsOwnFieldsAndReadBack) {
  GainTagWriter::Gains g;
  g.trackGain = -7.25;
  g.trackPeak = 0.891251;
  g.albumGain = -6.5;
  g.albumPeak = 0.95;
  struct Case {
    const char* name;
    const char* field;  // where the track gain must be
  };
  const Case cases[] = {{"song.mp3", "REPLAYGAIN_TRACK_GAIN"}, {"song.flac", "REPLAYGAIN_TRACK_GAIN"},
                        {"song.ogg", "REPLAYGAIN_TRACK_GAIN"}, {"song.opus", "R128_TRACK_GAIN"},
                        {"song.m4a", "REPLAYGAIN_TRACK_GAIN"}, {"song.wv", "REPLAYGAIN_TRACK_GAIN"}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const QString path = Make(c.name, kFormats[i].codec);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray audio = AudioStreamMd5(path);
    GainTagWriter writer;
    ASSERT_TRUE(writer.Write(path, g)) << writer.Error().toStdString();
    EXPECT_EQ(AudioStreamMd5(path), audio);
    const ReplayGain::Values v = ReplayGain::Read(path);
    ASSERT_TRUE(v.trackGain && v.albumGain);
    // R128 gains are whole 1/256 dB.
    EXPECT_NEAR(*v.trackGain, -7.25, 1.0 / 256);
    EXPECT_NEAR(*v.albumGain, -6.5, 1.0 / 256);
    const TagLib::PropertyMap props = PropertiesOf(path);
    if (QByteArray(c.field).startsWith("R128")) {
      // RFC 7845: Q7.8 to -23 LUFS, and no ReplayGain fields beside.
      EXPECT_EQ(props["R128_TRACK_GAIN"], TagLib::StringList(T("-3136")));
      EXPECT_FALSE(props.contains("REPLAYGAIN_TRACK_GAIN"));
      EXPECT_FALSE(v.trackPeak);
    } else if (QByteArray(c.name).endsWith(".m4a")) {
      TagLib::MP4::File f(QFile::encodeName(path).constData());
      EXPECT_EQ(f.tag()->item("----:com.apple.iTunes:REPLAYGAIN_TRACK_GAIN").toStringList(),
                TagLib::StringList(T("-7.25 dB")));
    } else {
      EXPECT_EQ(props[c.field], TagLib::StringList(T("-7.25 dB")));
      ASSERT_TRUE(v.trackPeak && v.albumPeak);
      EXPECT_NEAR(*v.trackPeak, 0.891251, 1e-6);
      EXPECT_NEAR(*v.albumPeak, 0.95, 1e-6);
    }
    // Written again, each field is still there once.
    ASSERT_TRUE(writer.Write(path, g));
    if (!QByteArray(c.name).endsWith(".m4a")) {
      EXPECT_EQ(PropertiesOf(path)[c.field].size(), 1u);
    }
  }
}

TEST_F(TagWriteTest, AnMp3WithoutId3v2KeepsWhatItsOtherTagSays) {
  struct Case {
    const char* fixture;
    const char* artist;
    bool apeOnly;  // the edit stays in the APE tag; otherwise a new ID3v2 tag starts from ID3v1
  };
  for (const Case& c : {Case{"v1.mp3", "v1 artist", false}, Case{"ape.mp3", "ape artist", true}}) {
    SCOPED_TRACE(c.fixture);
    const QString path = dir.path() + "/" + c.fixture;
    ASSERT_TRUE(QFile::copy(kInfo + c.fixture, path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray before = FileBytes(path);
    TagEditor::Values values;
    values[TagEditor::Title] = QStringLiteral("新標題");
    ASSERT_TRUE(TagEditor().Write(path, values));
    const auto read = TagEditor::Read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[TagEditor::Title], QStringLiteral("新標題"));
    EXPECT_EQ((*read)[TagEditor::Artist], QString::fromUtf8(c.artist));
    const QByteArray after = FileBytes(path);
    TagLib::MPEG::File f(QFile::encodeName(path).constData());
    EXPECT_EQ(f.hasID3v2Tag(), !c.apeOnly);
    if (!c.apeOnly) {
      // The ID3v1 tag stays as it was, byte for byte.
      EXPECT_EQ(after.right(128), before.right(128));
    }
    GainTagWriter::Gains g;
    g.trackGain = -3;
    g.trackPeak = 0.5;
    ASSERT_TRUE(GainTagWriter().Write(path, g));
    EXPECT_EQ(ReplayGain::Read(path).trackGain, -3.0);
    EXPECT_EQ(TagLib::MPEG::File(QFile::encodeName(path).constData()).hasID3v2Tag(), !c.apeOnly);
  }
}
