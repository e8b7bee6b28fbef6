// sonvale-cli art: a song's picture as the player's album-art area shows it. The only command
// that draws, so the only one that needs the graphics libraries: it lives in a module of its own.

#include <QImage>
#include <QJsonObject>

#include "CliCommand.h"
#include "CliUsage.h"
#include "info/modAlbumArt.h"

namespace {

int ReadInt(const QString& text, const char* what) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok) CliUsageError(QStringLiteral("%1 is not a whole number: %2").arg(what, text));
  return v;
}

QJsonValue Art(const QStringList& args) {
  if (args.isEmpty()) CliUsageError(QStringLiteral("art takes a SONG"));
  const QString song = CliAbsolutePath(args[0]);
  QString png;
  int w = 120, h = 120;
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--png") && i + 1 < args.size()) {
      png = CliAbsolutePath(args[++i]);
    } else if (args[i] == QStringLiteral("--size") && i + 2 < args.size()) {
      w = ReadInt(args[i + 1], "width");
      h = ReadInt(args[i + 2], "height");
      i += 2;
      if (w <= 0 || h <= 0 || qint64(w) * h > 100'000'000) CliUsageError(QStringLiteral("a bad area size"));
    } else {
      CliUsageError(QStringLiteral("unknown argument: %1").arg(args[i]));
    }
  }
  QImage area(w, h, QImage::Format_RGB32);
  const modAlbumArt::AlbumArt art = modAlbumArt::ShowAlbumArt(song, area);
  QJsonObject out;
  switch (art.source) {
    case modAlbumArt::AlbumArt::Source::None:
      out[QStringLiteral("source")] = QStringLiteral("none");
      break;
    case modAlbumArt::AlbumArt::Source::Folder:
      out[QStringLiteral("source")] = QStringLiteral("folder");
      out[QStringLiteral("file")] = art.file;
      break;
    case modAlbumArt::AlbumArt::Source::Embedded: {
      const QSize size = modAlbumArt::PictureSize(art.embedded.data);
      out[QStringLiteral("source")] = QStringLiteral("embedded");
      out[QStringLiteral("mime")] = art.embedded.mime;
      out[QStringLiteral("bytes")] = double(art.embedded.data.size());
      out[QStringLiteral("width")] = size.isValid() ? size.width() : 0;
      out[QStringLiteral("height")] = size.isValid() ? size.height() : 0;
      break;
    }
  }
  // The area is drawn only when the player would show it.
  if (!png.isEmpty() && art.source != modAlbumArt::AlbumArt::Source::None && !area.save(png, "PNG"))
    CliInputError(QStringLiteral("cannot write %1").arg(png));
  return out;
}

static CliRegistrar artCommand({"art", CliUsageOf("art"), Art});

}  // namespace
