#include "storage/ModCueSheet.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/AudioLibrary.h"
#include "audio/EmbeddedCueSheet.h"
#include "audio/ModBass.h"
#include "platform/RegularFile.h"
#include "storage/ModFileFind.h"
#include "storage/ModTextFile.h"

namespace ModCueSheet {

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Spaces only: other white space at a line's ends belongs to its last token.
QString TrimSpaces(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == QLatin1Char(' ')) ++b;
  while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
  return s.mid(b, e - b);
}

std::int32_t ClampToInt32(qint64 v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// The audio file a FILE line names: an absolute path (or a Windows drive path) as it is written;
// anything else beside the sheet, its folders named with "\" as on Windows, where such sheets
// are most often made.
QString FileEntry(const QString& folder, const QString& name) {
  const bool drive = name.size() >= 3 && name[0].isLetter() && name[1] == QLatin1Char(':') &&
                     (name[2] == QLatin1Char('\\') || name[2] == QLatin1Char('/'));
  if (name.startsWith(QLatin1Char('/')) || drive) return name;
  QString n = name;
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return folder + n;
}

// The share of a file's bytes that holds `bytes` of its `lengthBytes` of sound.
std::int32_t ShareOf(const StreamInfo& file, qint64 bytes) {
  if (!file.opened || file.lengthBytes <= 0 || bytes <= 0) return 0;
  const double share = std::nearbyint(double(file.fileSize) * double(bytes) / double(file.lengthBytes));
  return ClampToInt32(qint64(std::min(share, double(file.fileSize))));
}

}  // namespace

QStringList SplitCommandLine(const QString& line) {
  QStringList tokens;
  const qsizetype n = line.size();
  qsizetype i = 0;
  while (true) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    QString token;
    bool inQuote = false;
    while (i < n) {
      const QChar c = line[i];
      if (c == QLatin1Char('\\')) {
        qsizetype run = 0;
        while (i < n && line[i] == QLatin1Char('\\')) ++run, ++i;
        if (i < n && line[i] == QLatin1Char('"')) {
          token += QString(run / 2, QLatin1Char('\\'));
          if (run % 2) {
            token += QLatin1Char('"');
            ++i;
          }
        } else {
          token += QString(run, QLatin1Char('\\'));
        }
        continue;
      }
      if (c == QLatin1Char('"')) {
        if (inQuote && i + 1 < n && line[i + 1] == QLatin1Char('"')) {
          token += QLatin1Char('"');  // "" inside quotes is one literal quote
          i += 2;
          continue;
        }
        inQuote = !inQuote;
        ++i;
        continue;
      }
      if (!inQuote && IsBlank(c)) break;
      token += c;
      ++i;
    }
    tokens.append(token);
  }
  return tokens;
}

qint64 SheetTimeBytes(const QString& cueTime) {
  const QStringList parts = cueTime.split(QLatin1Char(':'));
  if (parts.size() != 3) return 0;
  double v[3];
  for (int k = 0; k < 3; ++k) {
    const QString& p = parts[k];
    if (p.isEmpty() || p.size() > 12) return 0;
    for (QChar c : p)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    v[k] = p.toDouble();
  }
  const double bytes = std::nearbyint((v[0] * 4500.0 + v[1] * 75.0 + v[2]) * kBytesPerFrame);
  if (!(bytes <= double(clsItem::MaxPosition))) return 0;
  return qint64(bytes);
}

StreamInfo OpenAudio(const QString& path) {
  StreamInfo info;
  if (path.isEmpty()) return info;
  const AudioLibrary::StreamFigures figures = AudioLibrary::MeasureFile(path);
  if (!figures.decodes) return info;
  info.opened = true;
  info.lengthBytes = qint64(figures.lengthBytes);
  info.fileSize = qint64(figures.fileSize);
  info.samples = std::int32_t(figures.freq);
  info.channels = std::int16_t(figures.channels);
  const double seconds = double(info.lengthBytes) / AudioLibrary::kBytesPerSecond;
  if (seconds > 0) {
    const double kbps = std::nearbyint(double(info.fileSize) / (seconds * 125.0));
    info.bitRate = kbps > 32767 ? std::int16_t(32767) : std::int16_t(kbps);
  }
  return info;
}

QString ResolveConverted(const QString& path) {
  if (path.isEmpty() || ModFileFind::FileExists(path) || ModBass::SupportedExtPattern.isEmpty()) return path;
  const QString folder = ModFileFind::FolderOf(path);
  const QString base = ModFileFind::FileNameOf(path, true);
  if (folder.isEmpty() || base.isEmpty()) return path;
  const QString pattern = QRegularExpression::escape(base) + QStringLiteral("\\.(") +
                          ModBass::SupportedExtPattern + QLatin1Char(')');
  const ModFileFind::FindResult found = ModFileFind::FindFilesInFolder(folder, pattern);
  return found.FoundFiles.size() == 1 ? found.FoundFiles.first() : path;
}

std::vector<WorkingRecord> ReadWorkingRecords(const QStringList& lines, const QString& sheetPath) {
  std::vector<WorkingRecord> records;
  WorkingRecord current;
  current.item.Track = QStringLiteral("0");
  const QString folder = ModFileFind::FolderOf(sheetPath);
  for (const QString& raw : lines) {
    const QString line = TrimSpaces(raw);
    if (line.isEmpty()) continue;
    const QStringList t = SplitCommandLine(line);
    if (t.isEmpty()) continue;
    const QString cmd = t[0].toUpper();
    if (cmd == QLatin1String("REM")) {
      if (t.size() != 3) continue;
      if (t[1] == QLatin1String("DATE"))
        current.item.Year = t[2];
      else if (t[1] == QLatin1String("GENRE"))
        current.item.Genre = t[2];
    } else if (cmd == QLatin1String("FILE")) {
      if (t.size() == 3) current.item.File = FileEntry(folder, t[1]);
    } else if (cmd == QLatin1String("TRACK")) {
      if (t.size() != 3) continue;
      current.item.Track = t[1];
      records.push_back(std::move(current));
      current = WorkingRecord();
    } else if (cmd == QLatin1String("INDEX")) {
      if (t.size() != 3) continue;
      bool ok = false;
      const double number = t[1].toDouble(&ok);
      if (ok && number == 1.0) current.CueTime = t[2];
    } else if (cmd == QLatin1String("PERFORMER")) {
      if (t.size() == 2) current.item.Artist = t[1];
    } else if (cmd == QLatin1String("TITLE")) {
      if (t.size() == 2) current.item.Title = t[1];
    }
  }
  records.push_back(std::move(current));
  return records;
}

std::vector<ItemPtr> BuildTracks(const std::vector<WorkingRecord>& working, const Opener& open,
                                 const Resolver& resolve) {
  std::vector<ItemPtr> tracks;
  if (working.size() < 2) return tracks;
  const int n = int(working.size()) - 1;
  const clsItem& sheet = working[0].item;

  QHash<QString, QString> resolved;
  auto fileOf = [&](const QString& named) {
    if (named.isEmpty() || !resolve) return named;
    auto it = resolved.find(named);
    if (it == resolved.end()) it = resolved.insert(named, resolve(named));
    return it.value();
  };

  std::vector<qint64> start(size_t(n) + 2, 0);
  for (int t = 2; t <= n; ++t) start[size_t(t)] = SheetTimeBytes(working[size_t(t)].CueTime);

  QHash<QString, StreamInfo> opened;
  auto openOnce = [&](const QString& file) {
    auto it = opened.find(file);
    if (it == opened.end()) it = opened.insert(file, open ? open(file) : StreamInfo());
    return it.value();
  };
  const bool oneFile = working[1].item.File.isEmpty();
  std::int32_t samples = 0;
  std::int16_t bitRate = 0, channels = 0;
  qint64 lastEnd = 0;
  if (oneFile) {
    const StreamInfo info = openOnce(fileOf(sheet.File));
    if (info.opened) {
      lastEnd = std::clamp<qint64>(info.lengthBytes, 0, clsItem::MaxPosition);
      samples = info.samples;
      bitRate = info.bitRate;
      channels = info.channels;
    }
  }
  start[size_t(n) + 1] = lastEnd;

  // A FILE line holds for every track after it until the next one, as in any cue sheet: a track
  // without a FILE of its own plays the file named last, never the sheet's first.
  std::vector<QString> named(size_t(n) + 2);
  for (int t = 1; t <= n; ++t) {
    const QString own = working[size_t(t) - 1].item.File;
    named[size_t(t)] = own.isEmpty() && t > 1 ? named[size_t(t) - 1] : own;
  }

  for (int t = 1; t <= n; ++t) {
    const clsItem& own = working[size_t(t) - 1].item;
    const clsItem& rec = working[size_t(t)].item;
    auto item = std::make_shared<clsItem>();
    const bool hasOwnFile = !own.File.isEmpty();
    item->File = fileOf(named[size_t(t)].isEmpty() ? QString(sheet.File) : named[size_t(t)]);
    if (item->File.isEmpty()) continue;
    item->FileType = ModFileFind::ExtensionOf(item->File).toUpper();
    const qint64 s = start[size_t(t)];
    // A track followed by another file's track runs to its own file's end; the length found in
    // one-file mode is the first file's.
    const bool sameFileNext = t < n ? named[size_t(t) + 1] == named[size_t(t)] : named[size_t(t)] == named[1];
    const bool toFileEnd = !sameFileNext || (!oneFile && t == n);
    const qint64 e = toFileEnd ? 0 : start[size_t(t) + 1];
    const StreamInfo info = openOnce(item->File);
    if (!oneFile && hasOwnFile && info.opened) {
      samples = info.samples;
      bitRate = info.bitRate;
      channels = info.channels;
    }
    // Where the track's sound ends, when that is known: a track whose file cannot be opened and
    // that runs to the file's end has no length, and none runs past its file's sound. A track
    // that starts at or after its end (an index beyond the sound, or out of order) is empty,
    // never of a negative length.
    const qint64 fileEnd = info.opened ? std::min<qint64>(info.lengthBytes, clsItem::MaxPosition) : -1;
    const qint64 end = e == 0 ? fileEnd : fileEnd >= 0 ? std::min(e, fileEnd) : e;
    const qint64 bytes = end >= 0 ? std::max<qint64>(0, end - s) : 0;
    item->Time = float(bytes);
    // The track's share of the file, which the bit rate matches; the whole file for a track that
    // is all of it.
    item->FileSize = ShareOf(info, bytes);
    item->Title = rec.Title;
    // A compilation names each track's performer; the sheet's is the default.
    item->Artist = rec.Artist.isEmpty() ? sheet.Artist : rec.Artist;
    item->Album = sheet.Title;
    item->Track = clsItem::NormaliseTrack(own.Track, QStringLiteral("00"));
    item->Year = sheet.Year;
    item->Genre = sheet.Genre;
    item->FullTitle = clsItem::MakeFullTitle(item->Artist, item->Album, item->Year, item->Track, item->Title);
    item->Rating = 0;
    item->Tag = true;
    item->Cue = true;
    item->Offset = s;
    item->Length = e;
    item->Samples = samples;
    item->BitRate = bitRate;
    item->Channel = channels;
    tracks.push_back(std::move(item));
  }
  return tracks;
}

std::vector<ItemPtr> ReadCueSheet(const QString& path) {
  if (!RegularFile::Exists(path)) return {};
  const std::vector<WorkingRecord> working = ReadWorkingRecords(ModTextFile::ReadTextLines(path), path);
  return BuildTracks(working, OpenAudio, ResolveConverted);
}

std::vector<ItemPtr> ReadEmbeddedSheet(const QString& path, const Opener& open) {
  const QString text = EmbeddedCueSheet::Read(path);
  if (text.isEmpty()) return {};
  std::vector<WorkingRecord> working =
      ReadWorkingRecords(text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r"))), path);
  // The sheet was written for the rip's first file (CDImage.wav); it now lives inside this one.
  for (WorkingRecord& w : working) w.item.File = CompactText();
  working[0].item.File = path;
  return BuildTracks(working, open, {});
}

}  // namespace ModCueSheet
