#include "controls/AppIcon.h"

#include <QDirIterator>
#include <QImageReader>
#include <QPixmap>

QIcon AppIcon() {
  // Every size the build drew (:/sonvale/sonvale-SIZE.png), read as the PNGs they are: a file
  // whose kind is to be found out is shown to every image plug-in, each then loaded into the
  // player for good.
  QIcon icon;
  for (QDirIterator it(QStringLiteral(":/sonvale"), {QStringLiteral("sonvale-*.png")}); it.hasNext();) {
    QImageReader png(it.next(), "png");
    png.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(png.read()));
  }
  return icon;
}
