// ID3v2 picture frame walker on raw bytes (the bytes are the file's start); a picture it finds is
// measured and drawn into a small area, as the player does.
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "info/modAlbumArt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto pic = modAlbumArt::ParseId3v2Picture(bytes);
  if (!pic) return 0;
  if (pic->data.size() > bytes.size()) __builtin_trap();
  modAlbumArt::PictureSize(pic->data);
  QImage area(24, 24, QImage::Format_RGB32);
  area.fill(Qt::black);
  modAlbumArt::DrawPicture(area, pic->data, 0, 0, modAlbumArt::Fit::KeepAspect);
  return 0;
}
