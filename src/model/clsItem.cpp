#include "model/clsItem.h"

#include <cmath>

#include "platform/TextFold.h"

void clsItem::SongInfo(const clsItem& nItem) {
  Title = nItem.Title;
  Album = nItem.Album;
  Artist = nItem.Artist;
  Track = nItem.Track;
  Year = nItem.Year;
  Time = nItem.Time;
  Samples = nItem.Samples;
  BitRate = nItem.BitRate;
  Channel = nItem.Channel;
  FileSize = nItem.FileSize;
  FileType = nItem.FileType;
  Tinte1 = nItem.Tinte1;
  Tinte2 = nItem.Tinte2;
  Tinte3 = nItem.Tinte3;
  Tinte4 = nItem.Tinte4;
  Tinte5 = nItem.Tinte5;
  FullTitle = nItem.FullTitle;
  Genre = nItem.Genre;
  Test3 = nItem.Test3;
  Test4 = nItem.Test4;
  Test5 = nItem.Test5;
  Tlong1 = nItem.Tlong1;
  Tlong2 = nItem.Tlong2;
  Tlong3 = nItem.Tlong3;
  Tlong4 = nItem.Tlong4;
  Tlong5 = nItem.Tlong5;
}

namespace {

// The cached copy shares the field's buffer, which it keeps alive, so the same buffer means the
// same text and a reassigned field always shows a different one.
bool SameText(const QString& cached, const QString& field) {
  return cached.constData() == field.constData() && cached.size() == field.size();
}

}  // namespace

const QByteArray& clsItem::SearchKey() const {
  if (m_bKeyValid && SameText(m_sKeyFile, File) && SameText(m_sKeyArtist, Artist) &&
      SameText(m_sKeyAlbum, Album))
    return m_sKey;
  m_sKeyFile = File;
  m_sKeyArtist = Artist;
  m_sKeyAlbum = Album;
  // NUL between the parts keeps a match from running across two fields.
  m_sKey = (TextFold::Fold(File) + QChar(0) + TextFold::Fold(Artist) + QChar(0) + TextFold::Fold(Album)).toUtf8();
  m_sKey.squeeze();
  m_bKeyValid = true;
  return m_sKey;
}

QString clsItem::NormaliseTrack(const QString& track, const QString& pattern) {
  QString kept = track;
  qsizetype sep = track.indexOf(u'/');
  if (sep < 0) sep = track.indexOf(u'\\');
  if (sep >= 1) kept = track.left(sep);
  if (kept.isEmpty()) return kept;

  bool ok = false;
  double value = kept.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value) || std::fabs(value) > 1e15) return kept;
  // Rounded half away from zero, as the digit pattern formats it.
  qint64 whole = qint64(std::round(value));
  QString digits = QString::number(whole < 0 ? -whole : whole);
  if (digits.size() < pattern.size()) digits = QString(pattern.size() - digits.size(), u'0') + digits;
  return whole < 0 ? u'-' + digits : digits;
}

QString clsItem::MakeFullTitle(const QString& artist, const QString& album, const QString& year,
                               const QString& track, const QString& title) {
  QString yearPart = year.isEmpty() ? QStringLiteral("- ") : u'(' + year + QStringLiteral(") ");
  QString albumPart = album.isEmpty() ? yearPart : album + u' ' + yearPart;
  QString artistPart = artist.isEmpty() ? albumPart : artist + QStringLiteral(" - ") + albumPart;
  QString titlePart = (!track.isEmpty() && !title.isEmpty()) ? track + u'.' + title : track + title;
  return artistPart + titlePart;
}
