// ID3v2 picture frame walker on raw bytes (the bytes are the file's start); a picture it finds is
// measured and drawn into a small area, as the player does. The same bytes also go through the
// walk that passes over long text frames, as the player reads a tag of megabytes.
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "audio/Id3v2Body.h"
#include "info/modAlbumArt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  if (Id3v2Body::BodySize(bytes) >= 0) {
    const QByteArray body = Id3v2Body::Read(bytes.left(10), 10, [&bytes](qint64 offset, qint64 n) {
      return offset < bytes.size() ? bytes.mid(qsizetype(offset), qsizetype(n)) : QByteArray();
    });
    if (body.size() > bytes.size() - 10) __builtin_trap();  // never more than the file holds
    modAlbumArt::ParseId3v2Picture(bytes.left(10) + body);
  }
  const auto pic = modAlbumArt::ParseId3v2Picture(bytes);
  if (!pic) return 0;
  if (pic->data.size() > bytes.size()) __builtin_trap();
  modAlbumArt::PictureSize(pic->data);
  QImage area(24, 24, QImage::Format_RGB32);
  area.fill(Qt::black);
  modAlbumArt::DrawPicture(area, pic->data, 0, 0, modAlbumArt::Fit::KeepAspect);
  return 0;
}
