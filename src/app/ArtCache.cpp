#include "app/ArtCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include "app/DataFolders.h"
#include "info/modAlbumArt.h"
#include "platform/RawName.h"

ArtCache::ArtCache(const QString& folder, AtomicFile::Io* io, FolderPictureCache* folders)
    : m_folder(folder), m_io(io), m_folders(folders) {}

QString ArtCache::PictureUri(const QString& songFile) {
  const QString path = PicturePath(songFile);
  return path.isEmpty() ? QString() : RawName::FileUrl(path);
}

QString ArtCache::PicturePath(const QString& songFile) {
  if (songFile.isEmpty()) return QString();
  if (songFile == m_lastSong) return m_lastPath;
  QString out;
  const modAlbumArt::AlbumArt art = modAlbumArt::FindAlbumArt(songFile, m_folders);
  if (art.source == modAlbumArt::AlbumArt::Source::Folder) {
    out = QFileInfo(art.file).absoluteFilePath();
  } else if (art.source == modAlbumArt::AlbumArt::Source::Embedded && !m_folder.isEmpty()) {
    const QByteArray& data = art.embedded.data;
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex()) +
        QStringLiteral(".png");
    const QString target = m_folder + QLatin1Char('/') + name;
    if (QFileInfo(target).isFile()) {
      out = target;
    } else {
      const QSize claimed = modAlbumArt::PictureSize(data);
      QImage image;
      if (claimed.isValid() && qint64(claimed.width()) * claimed.height() <= modAlbumArt::MaxPicturePixels)
        image.loadFromData(data);
      if (!image.isNull()) {
        if (image.width() > MaxSide || image.height() > MaxSide)
          image = image.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        DataFolders::MakePrivateFolder(m_folder);
        QFile::setPermissions(m_folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QByteArray png;
        QBuffer buffer(&png);
        if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") &&
            AtomicFile(target, m_io).Write(png))
          out = target;
      }
    }
  }
  m_lastSong = songFile;
  m_lastPath = out;
  return out;
}
