#pragma once
// The picture shown for the playing song: an image file in the song's folder, else the first
// picture frame of an ID3v2 tag at the file's start, else the first picture TagLib finds in the
// file's own tag (FLAC, Ogg, MP4, APE, WMA); drawn into an image of the picture area's size.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

class FolderPictureCache;

namespace modAlbumArt {

// Folder file names are tried with these words, in this order.
extern const QStringList SearchWords;
// A picture that claims more pixels than this is not decoded.
constexpr qint64 MaxPicturePixels = 100'000'000;

struct EmbeddedPicture {
  QByteArray data;
  QString mime;  // "image/jpeg"; for an ID3v2.2 frame made from its three-letter format
};

// The first ID3v2 picture frame in `fileStart` (the bytes from the file's start: the tag header
// and as much of the tag as the file holds). Nothing when there is no tag, no picture frame, or
// the frame is damaged.
std::optional<EmbeddedPicture> ParseId3v2Picture(const QByteArray& fileStart);
// Reads the tag at the start of the file (one read of the tag's size, never more than the file
// holds) and parses it.
std::optional<EmbeddedPicture> ReadEmbeddedPicture(const QString& path);
// The first picture of the file's FLAC, Xiph, MP4, APE or WMA tag.
std::optional<EmbeddedPicture> ReadTagLibPicture(const QString& path);

// The first file of the song's folder (sub-folders never count) whose whole name matches a
// search word's pattern, trying the words in order; empty when none does. `namesAlone`, when
// given, is set false when a matching name was turned down for not being a regular file, so that
// the answer depends on more than the folder's names.
QString FindFolderPicture(const QString& songFile, bool* namesAlone = nullptr);

enum class Fit { Stretch, KeepAspect };
// Where a picture of iw x ih goes in a w x h area when its aspect is kept: centred, halves
// rounded to even.
QRect KeepAspectRect(int iw, int ih, int w, int h);
// Decodes the picture and draws it into `area` (width and height 0: the area's own size), with
// smooth high-quality scaling. False when it does not decode or is too large to decode.
bool DrawPicture(QImage& area, const QString& file, int w, int h, Fit fit);
bool DrawPicture(QImage& area, const QByteArray& data, int w, int h, Fit fit);
// The size the picture's header claims; invalid when it cannot be read.
QSize PictureSize(const QByteArray& data);

struct AlbumArt {
  enum class Source { None, Folder, Embedded } source = Source::None;
  QString file;              // Folder: the image file
  EmbeddedPicture embedded;  // Embedded: the picture bytes
};
// `folders`: the folder picture is asked of it (null: the folder is listed).
AlbumArt FindAlbumArt(const QString& songFile, FolderPictureCache* folders = nullptr);
// Clears `area` to black and draws the song's picture into it. The area is to be shown exactly
// when the result's source is not None.
AlbumArt ShowAlbumArt(const QString& songFile, QImage& area, FolderPictureCache* folders = nullptr);

}  // namespace modAlbumArt
