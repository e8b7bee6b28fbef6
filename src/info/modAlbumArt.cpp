#include "info/modAlbumArt.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <cmath>

#include "audio/Id3v2Body.h"
#include "audio/TagFileStream.h"
#include "info/FolderPictureCache.h"
#include "platform/RegularFile.h"
#include "storage/ModFileFind.h"

namespace modAlbumArt {

const QStringList SearchWords = {QStringLiteral("Cover"), QStringLiteral("Folder"), QStringLiteral("Front"),
                                 QStringLiteral("AlbumArt"), QStringLiteral("Back")};

namespace {

quint8 At(const QByteArray& b, qint64 i) { return i >= 0 && i < b.size() ? quint8(b[qsizetype(i)]) : 0; }

// b0·2^21 + b1·2^14 + b2·2^7 + b3, or plain big-endian when a top bit is set.
qint64 SyncSafe(const QByteArray& b, qint64 at) {
  const quint8 b0 = At(b, at), b1 = At(b, at + 1), b2 = At(b, at + 2), b3 = At(b, at + 3);
  if ((b0 | b1 | b2 | b3) & 0x80) return (qint64(b0) << 24) | (b1 << 16) | (b2 << 8) | b3;
  return (qint64(b0) << 21) | (b1 << 14) | (b2 << 7) | b3;
}

qint64 BigEndian32(const QByteArray& b, qint64 at) {
  return (qint64(At(b, at)) << 24) | (At(b, at + 1) << 16) | (At(b, at + 2) << 8) | At(b, at + 3);
}

qint64 IndexOfZero(const QByteArray& d, qint64 from) {
  if (from < 0 || from >= d.size()) return -1;
  return d.indexOf('\0', qsizetype(from));
}

// Offset of the picture bytes after a description starting at `desc`, ended by the terminator of
// text encoding `enc`; -1 when there is none.
qint64 AfterDescription(const QByteArray& d, qint64 desc, quint8 enc) {
  if (desc > d.size()) return -1;
  if (enc == 0 || enc == 3) {
    const qint64 z = IndexOfZero(d, desc);
    return z < 0 ? -1 : z + 1;
  }
  if (enc == 1 || enc == 2) {
    for (qint64 k = desc; k + 1 < d.size(); k += 2)
      if (d[qsizetype(k)] == 0 && d[qsizetype(k + 1)] == 0) return k + 2;
    return -1;
  }
  return -1;  // no such text encoding
}

QString MimeOfFormat(const QByteArray& format) {
  const QByteArray f = format.toUpper();
  if (f == "JPG") return QStringLiteral("image/jpeg");
  if (f == "PNG") return QStringLiteral("image/png");
  return QStringLiteral("image/") + QString::fromLatin1(format).toLower();
}

std::optional<EmbeddedPicture> PictureOfFrame22(const QByteArray& d) {
  if (d.size() < 5) return std::nullopt;
  const qint64 pic = AfterDescription(d, 5, At(d, 0));
  if (pic < 0) return std::nullopt;
  return EmbeddedPicture{d.mid(qsizetype(pic)), MimeOfFormat(d.mid(1, 3))};
}

// The frame data with a data-length indicator in front, when the bytes after the description,
// read with every FF 00 as FF, give exactly the length the indicator announces.
std::optional<EmbeddedPicture> PictureWithLengthIndicator(const QByteArray& d) {
  const qint64 length = SyncSafe(d, 0);
  if (length >= d.size()) return std::nullopt;
  const qint64 mimeEnd = IndexOfZero(d, 9);
  if (d.size() < 6 || mimeEnd < 0) return std::nullopt;
  const qint64 o = AfterDescription(d, mimeEnd + 2, At(d, 4));
  if (o < 0) return std::nullopt;
  const qint64 expected = length + 4 - o;
  if (expected < 0) return std::nullopt;
  qint64 count = 0;
  for (qint64 j = o; j < d.size(); ++count)
    j += (At(d, j) == 0xFF && j + 1 < d.size() && At(d, j + 1) == 0) ? 2 : 1;
  if (count != expected) return std::nullopt;
  QByteArray out;
  out.reserve(qsizetype(expected));
  for (qint64 j = o; j < d.size(); ++j) {
    out.append(d[qsizetype(j)]);
    if (At(d, j) == 0xFF && j + 1 < d.size() && At(d, j + 1) == 0) ++j;
  }
  return EmbeddedPicture{out, QString::fromLatin1(d.mid(5, qsizetype(mimeEnd - 5)))};
}

// Unsynchronisation undone: every FF 00 read as FF.
QByteArray Resynchronised(const QByteArray& b) {
  QByteArray out;
  out.reserve(b.size());
  for (qsizetype j = 0; j < b.size(); ++j) {
    out.append(b[j]);
    if (quint8(b[j]) == 0xFF && j + 1 < b.size() && b[j + 1] == 0) ++j;
  }
  return out;
}

// The bytes an extended header takes at the start of the tag body; 0 when the tag has none.
qint64 ExtendedHeaderSize(const QByteArray& body, int version, quint8 flags) {
  if (version < 3 || !(flags & 0x40)) return 0;
  // In 2.3 the size leaves out its own four bytes; in 2.4 it is sync-safe and counts them.
  return version == 3 ? BigEndian32(body, 0) + 4 : SyncSafe(body, 0);
}

std::optional<EmbeddedPicture> PictureOfFrame(const QByteArray& d, int version) {
  if (version == 4 && d.size() >= 4) {
    if (auto p = PictureWithLengthIndicator(d)) return p;
  }
  const qint64 mimeEnd = IndexOfZero(d, 1);
  if (mimeEnd < 0) return std::nullopt;
  const qint64 pic = AfterDescription(d, mimeEnd + 2, At(d, 0));
  if (pic < 0) return std::nullopt;
  return EmbeddedPicture{d.mid(qsizetype(pic)), QString::fromLatin1(d.mid(1, qsizetype(mimeEnd - 1)))};
}

QByteArray ReadBytes(QFile& f, qint64 count) {
  QByteArray b;
  if (count <= 0) return b;
  b.resize(qsizetype(count));
  const qint64 got = f.read(b.data(), count);
  b.resize(qsizetype(std::max<qint64>(got, 0)));
  return b;
}

std::optional<EmbeddedPicture> FirstPicture(const TagLib::List<TagLib::FLAC::Picture*>& list) {
  if (list.isEmpty()) return std::nullopt;
  const TagLib::FLAC::Picture* p = list.front();
  return EmbeddedPicture{QByteArray(p->data().data(), int(p->data().size())),
                         QString::fromStdString(p->mimeType().to8Bit(true))};
}

// An APE cover item carries only a file name: the type comes from the picture's own bytes.
QString SniffedMime(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return QString();
  const QByteArray format = QImageReader::imageFormat(&buffer);
  return format.isEmpty() ? QString() : QStringLiteral("image/") + QString::fromLatin1(format);
}

std::optional<EmbeddedPicture> ApePicture(TagLib::APE::Tag* tag) {
  if (!tag) return std::nullopt;
  const TagLib::APE::ItemListMap& items = tag->itemListMap();
  for (const char* key : {"COVER ART (FRONT)", "COVER ART (OTHER)", "COVER ART (BACK)"}) {
    auto it = items.find(key);
    if (it == items.end() || it->second.type() != TagLib::APE::Item::Binary) continue;
    const TagLib::ByteVector v = it->second.binaryData();
    const int nul = v.find('\0');  // "name.jpg" NUL picture
    if (nul < 0) continue;
    const TagLib::ByteVector data = v.mid(uint(nul + 1));
    QByteArray bytes(data.data(), int(data.size()));
    return EmbeddedPicture{bytes, SniffedMime(bytes)};
  }
  return std::nullopt;
}

QImage Decode(QImageReader& reader) {
  const QSize claimed = reader.size();
  if (claimed.isValid() && qint64(claimed.width()) * claimed.height() > MaxPicturePixels) return QImage();
  QImage img = reader.read();
  if (!img.isNull() && qint64(img.width()) * img.height() > MaxPicturePixels) return QImage();
  return img;
}

bool Draw(QImage& area, QImage img, int w, int h, Fit fit) {
  if (img.isNull() || area.isNull()) return false;
  if (w == 0 || h == 0) w = area.width(), h = area.height();
  const QRect target =
      fit == Fit::Stretch ? QRect(0, 0, w, h) : KeepAspectRect(img.width(), img.height(), w, h);
  if (target.width() <= 0 || target.height() <= 0) return true;
  const QImage scaled = img.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter p(&area);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.drawImage(target.topLeft(), scaled);
  return true;
}

}  // namespace

std::optional<EmbeddedPicture> ParseId3v2Picture(const QByteArray& fileStart) {
  if (fileStart.size() < 10 || !fileStart.startsWith("ID3")) return std::nullopt;
  const int version = At(fileStart, 3);
  const quint8 flags = At(fileStart, 5);
  qint64 tagSize = SyncSafe(fileStart, 6) + 10;
  if (version >= 4 && (flags & 0x10)) tagSize += 10;
  // The tag buffer: what follows the header, zero-padded to the tag's size, but never beyond what
  // the file holds, so that a hostile size cannot take the memory.
  const qint64 size = std::min<qint64>(tagSize, fileStart.size());
  QByteArray b = fileStart.mid(10, qsizetype(std::max<qint64>(size - 10, 0)));
  // Up to 2.3 unsynchronisation covers the whole tag, the sizes of its frames counting the bytes
  // as they were before it; 2.4 marks it frame by frame, below.
  if (version < 4 && (flags & 0x80)) b = Resynchronised(b);
  const qint64 end = b.size() + 10;
  b.append(QByteArray(10, '\0'));

  const qint64 header = version < 3 ? 6 : 10;
  const qint64 first = ExtendedHeaderSize(b, version, flags);
  if (first < 0 || first >= end) return std::nullopt;
  for (qint64 p = first; p < end - (header + 1);) {
    qint64 frameSize;
    bool picture;
    if (version < 3) {
      frameSize = (qint64(At(b, p + 3)) << 16) | (At(b, p + 4) << 8) | At(b, p + 5);
      picture = b.mid(qsizetype(p), 3) == "PIC";
    } else {
      frameSize = version == 3 ? BigEndian32(b, p + 4) : SyncSafe(b, p + 4);
      QByteArray id = b.mid(qsizetype(p), 4);
      const qsizetype nul = id.indexOf('\0');
      if (nul >= 0) id.truncate(nul);
      picture = id == "APIC";
    }
    if (picture) {
      if (frameSize <= 0 || p + header + frameSize > b.size()) return std::nullopt;
      QByteArray d = b.mid(qsizetype(p + header), qsizetype(frameSize));
      if (version < 3) return PictureOfFrame22(d);
      const quint8 format = At(b, p + 9);
      if (version == 4 && ((format & 0x02) || (flags & 0x80))) {
        // An unsynchronised 2.4 frame: its group byte and data-length indicator come first, then
        // the frame's own data with every FF 00 standing for FF.
        const qint64 skip = ((format & 0x40) ? 1 : 0) + ((format & 0x01) ? 4 : 0);
        if (skip >= d.size()) return std::nullopt;
        return PictureOfFrame(Resynchronised(d.mid(qsizetype(skip))), 3);
      }
      return PictureOfFrame(d, version);
    }
    p += frameSize + header;
  }
  return std::nullopt;
}

std::optional<EmbeddedPicture> ReadEmbeddedPicture(const QString& path) {
  RegularFile opened(path);
  QFile f;
  if (!opened.OpenInto(f)) return std::nullopt;
  QByteArray start = ReadBytes(f, 10);
  if (start.size() < 10 || !start.startsWith("ID3")) return std::nullopt;
  qint64 tagSize = SyncSafe(start, 6) + 10;
  if (At(start, 3) >= 4 && (At(start, 5) & 0x10)) tagSize += 10;
  if (Id3v2Body::BodySize(start) > Id3v2Body::kMaxTextFrameBytes) {
    // A tag of megabytes: its long texts (lyrics, say) are passed over, not read.
    start.append(Id3v2Body::Read(start, 10, [&f](qint64 offset, qint64 n) {
      return f.seek(offset) ? ReadBytes(f, n) : QByteArray();
    }));
    return ParseId3v2Picture(start);
  }
  const qint64 available = std::max<qint64>(f.size() - 10, 0);
  start.append(ReadBytes(f, std::min(tagSize - 10, available)));
  return ParseId3v2Picture(start);
}

std::optional<EmbeddedPicture> ReadTagLibPicture(const QString& path) {
  // Read-only: a picture lookup must never be able to change the user's song.
  const std::unique_ptr<TagFileStream> stream = TagFileStream::Open(path);
  if (!stream) return std::nullopt;
  TagLib::FileRef ref(stream.get(), false);
  TagLib::File* file = ref.file();
  if (!file || !file->isValid()) return std::nullopt;
  if (auto* f = dynamic_cast<TagLib::FLAC::File*>(file)) {
    if (auto p = FirstPicture(f->pictureList())) return p;
    if (f->hasXiphComment()) return FirstPicture(f->xiphComment()->pictureList());
    return std::nullopt;
  }
  if (auto* f = dynamic_cast<TagLib::Ogg::File*>(file)) {
    if (auto* x = dynamic_cast<TagLib::Ogg::XiphComment*>(f->tag())) return FirstPicture(x->pictureList());
    return std::nullopt;
  }
  if (auto* f = dynamic_cast<TagLib::MP4::File*>(file)) {
    if (!f->hasMP4Tag() || !f->tag()->contains("covr")) return std::nullopt;
    const TagLib::MP4::CoverArtList covers = f->tag()->item("covr").toCoverArtList();
    if (covers.isEmpty()) return std::nullopt;
    const TagLib::MP4::CoverArt& c = covers.front();
    QString mime;
    if (c.format() == TagLib::MP4::CoverArt::JPEG) mime = QStringLiteral("image/jpeg");
    if (c.format() == TagLib::MP4::CoverArt::PNG) mime = QStringLiteral("image/png");
    if (c.format() == TagLib::MP4::CoverArt::GIF) mime = QStringLiteral("image/gif");
    if (c.format() == TagLib::MP4::CoverArt::BMP) mime = QStringLiteral("image/bmp");
    return EmbeddedPicture{QByteArray(c.data().data(), int(c.data().size())), mime};
  }
  if (auto* f = dynamic_cast<TagLib::ASF::File*>(file)) {
    const TagLib::ASF::AttributeListMap& map = f->tag()->attributeListMap();
    auto it = map.find("WM/Picture");
    if (it == map.end() || it->second.isEmpty()) return std::nullopt;
    const TagLib::ASF::Picture pic = it->second.front().toPicture();
    if (!pic.isValid()) return std::nullopt;
    return EmbeddedPicture{QByteArray(pic.picture().data(), int(pic.picture().size())),
                           QString::fromStdString(pic.mimeType().to8Bit(true))};
  }
  if (auto* f = dynamic_cast<TagLib::APE::File*>(file))
    return f->hasAPETag() ? ApePicture(f->APETag()) : std::nullopt;
  if (auto* f = dynamic_cast<TagLib::WavPack::File*>(file))
    return f->hasAPETag() ? ApePicture(f->APETag()) : std::nullopt;
  if (auto* f = dynamic_cast<TagLib::MPC::File*>(file))
    return f->hasAPETag() ? ApePicture(f->APETag()) : std::nullopt;
  if (auto* f = dynamic_cast<TagLib::MPEG::File*>(file))
    return f->hasAPETag() ? ApePicture(f->APETag()) : std::nullopt;
  return std::nullopt;
}

QString FindFolderPicture(const QString& songFile, bool* namesAlone) {
  const QString folder = ModFileFind::FolderOf(songFile);
  if (folder.isEmpty()) return QString();
  // One listing for all the words (a folder may hold thousands of songs), then the words in
  // their order of preference, each taking the first of its names in the listing.
  const QStringList types = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                             QStringLiteral("gif"), QStringLiteral("bmp")};
  const QString pictures = QStringLiteral(".*\\.(") + types.join(QLatin1Char('|')) + QLatin1Char(')');
  const ModFileFind::FindResult found = ModFileFind::FindFilesInFolder(
      folder, QStringLiteral(".*(") + SearchWords.join(QLatin1Char('|')) + QLatin1Char(')') + pictures,
      types);
  for (const QString& word : SearchWords) {
    const QString pattern = QStringLiteral(".*") + word + pictures;
    // A FIFO or device under a picture's name counts as missing.
    for (const QString& f : found.FoundFiles) {
      if (!ModFileFind::RegexMatch(ModFileFind::FileNameOf(f), pattern, 1)) continue;
      if (RegularFile::Exists(f)) return f;
      if (namesAlone) *namesAlone = false;
    }
  }
  return QString();
}

QRect KeepAspectRect(int iw, int ih, int w, int h) {
  if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0) return QRect();
  const double r = double(iw) / ih;
  double dw, dh;
  if (double(w) / h < r)
    dw = w, dh = std::nearbyint(w / r);
  else
    dw = std::nearbyint(h * r), dh = h;
  const double x = std::nearbyint((w - dw) / 2), y = std::nearbyint((h - dh) / 2);
  return QRect(int(x), int(y), int(dw), int(dh));
}

QSize PictureSize(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return QSize();
  QImageReader reader(&buffer);
  return reader.size();
}

bool DrawPicture(QImage& area, const QString& file, int w, int h, Fit fit) {
  RegularFile opened(file);
  QFile f;
  if (!opened.OpenInto(f)) return false;
  QImageReader reader(&f);
  reader.setDecideFormatFromContent(true);
  return Draw(area, Decode(reader), w, h, fit);
}

bool DrawPicture(QImage& area, const QByteArray& data, int w, int h, Fit fit) {
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buffer);
  return Draw(area, Decode(reader), w, h, fit);
}

AlbumArt FindAlbumArt(const QString& songFile, FolderPictureCache* folders) {
  AlbumArt art;
  art.file = folders ? folders->Find(songFile) : FindFolderPicture(songFile);
  if (!art.file.isEmpty()) {
    art.source = AlbumArt::Source::Folder;
    return art;
  }
  std::optional<EmbeddedPicture> pic = ReadEmbeddedPicture(songFile);
  if (!pic) pic = ReadTagLibPicture(songFile);
  if (pic) {
    art.source = AlbumArt::Source::Embedded;
    art.embedded = std::move(*pic);
  }
  return art;
}

AlbumArt ShowAlbumArt(const QString& songFile, QImage& area, FolderPictureCache* folders) {
  area.fill(Qt::black);
  AlbumArt art = FindAlbumArt(songFile, folders);
  if (art.source == AlbumArt::Source::Folder)
    DrawPicture(area, art.file, 0, 0, Fit::Stretch);
  else if (art.source == AlbumArt::Source::Embedded)
    DrawPicture(area, art.embedded.data, 0, 0, Fit::KeepAspect);
  return art;
}

}  // namespace modAlbumArt
