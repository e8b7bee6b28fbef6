#pragma once
// Database.db: every playlist with every song record. Little-endian integers, texts as UTF-16LE
// with a 16-bit byte-length prefix; no header, version or checksum.
//
//   u8 block count, u8 active tab, then per playlist: u16 title length, title, i32 playing
//   position (full list, -1 none), the records, u8 0xFF.
//   record: u8 flags (bit 0 Tag, 1 Cue, 2 Http, 4 wide numbers), i32 Time Offset Length FileSize
//   Samples Tlong1..5, i16 BitRate Channel Rating Tinte1..5, then twelve texts: Title Artist
//   Album Track Year File FileType FullTitle Genre Test3 Test4 Test5.
//
//   Wide numbers: a record whose Time, Offset or Length passes 2^31 - 1 keeps bits 0-30 of each
//   in its own field and bits 31-38 of Time, Offset and Length in bytes 0, 1 and 2 of the Tlong1
//   field (the reserved Tlong1, always 0, is not stored then). A reader that knows only bits 0-2
//   of the flags (they alone were ever set before) reads such positions wrong but never negative,
//   and keeps the high bits through its own save.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "model/clsItem.h"
#include "platform/AtomicFile.h"

class PlaylistPage;

namespace ModDatabase {

constexpr int kMaxBlocks = 15;               // the tab strip's limit
constexpr int kMaxTextBytes = 32767;         // the reader takes a length as a signed 16-bit number
constexpr int kRecordFixedBytes = 81;        // flags, numbers and the twelve length prefixes
constexpr std::uint8_t kWideNumbers = 0x10;  // a record's flag: see "Wide numbers" above
constexpr int kKeptDamaged = 5;              // damaged files kept beside the database
// The last complete copy, beside the database.
constexpr QLatin1String kBackupSuffix(".bak");

// Whether a save may replace PATH.bak with the file it replaces.
enum class BackupRule { Replace, Keep };

struct Playlist {
  QString Title;
  int Playing = -1;  // full-list position after dropped songs, -1 when none or not valid
  std::vector<ItemPtr> Items;
};

struct Contents {
  int Active = 0;  // the stored active tab index
  std::vector<Playlist> Playlists;
  // The reading ended where a save ends: every block closed by its end byte, at the end of the
  // file. False when something was left unread, which the next save would lose.
  bool Complete = true;
  // The ByteHash and size of the file's bytes, when a load from a file read all of them; else
  // the size is -1.
  std::uint64_t FileHash = 0;
  qint64 FileSize = -1;
};

// The start-up load: at most 15 blocks, a damaged record or a block head that does not read as
// one ends the load, songs for which `keep` is false are dropped (none when it is empty), at most
// a page's capacity of songs per block, the playing position is kept only when it names a song
// that stayed.
Contents Parse(const QByteArray& bytes, const std::function<bool(const clsItem&)>& keep);
// Whether the start-up keeps a song: its file is there (a regular file), or the folder that should
// hold it is missing as well (an unmounted drive).
bool KeepSong(const QString& file);
// Reads the file piece by piece; a file that is not a regular file loads nothing. The songs that
// KeepSong drops are dropped unless `keepMissing`. The songs are made and their files checked on
// a few threads while the file is read; they are the same as Parse gives.
Contents Load(const QString& path, bool keepMissing = false);
// Keeps the file as it is now beside it, as PATH.damaged-YYYYMMDD-HHMMSS, and the newest five of
// those. The name kept, empty when it could not be kept.
QString KeepDamaged(const QString& path);
// Load, and when the file held more than was read, KeepDamaged before anything replaces it.
Contents LoadAtStartup(const QString& path);

// What the start-up found, for the one message that tells the user.
struct Startup {
  enum class Found {
    Whole,    // read completely, or nothing there and no copy to miss
    Damaged,  // a file there, but empty or not read completely
    Missing,  // gone (or not a regular file) while its last complete copy is there
  };
  Found State = Found::Whole;
  Contents Loaded;      // what the playlists show
  QString DamagedCopy;  // where the damaged file was kept, when it was
  // The last complete copy (PATH.bak read completely), when there is one to go back to.
  bool HasBackup = false;
  Contents Backup;
  // Saves keep the last complete copy until a start-up reads the file completely again.
  BackupRule Rule = BackupRule::Replace;
};
// When this process started (the temporary files of its own saves are not leftovers).
QDateTime ProcessStart();
// The player's start: the file a link points to is the file; leftovers of saves that never
// finished (PATH.tmp-*, older than `startedAt`) take the place of a missing file when one of them
// reads completely, and are removed; a damaged file is kept aside (KeepDamaged); and on damage, or
// a file gone, PATH.bak is read to be offered.
Startup StartupLoad(const QString& path, const QDateTime& startedAt = ProcessStart());
int SongCount(const Contents& contents);

// Appends one song record.
void PutItemToFile(QByteArray& out, const clsItem& item);
// Appends one playlist block: title, playing position in the full list, every full-list record.
void SavePlaylist(QByteArray& out, const PlaylistPage& page);
QByteArray Serialize(const std::vector<const PlaylistPage*>& pages, int active);
// What Serialize would write, taken without copying a record: the pages may change afterwards
// (rows added, removed, sorted, tabs renamed) without changing what the snapshot writes.
Contents Snapshot(const std::vector<const PlaylistPage*>& pages, int active);
// The bytes of a snapshot, the same as Serialize of the pages it was taken from. `records`, when
// given, is held while each run of records is read: the window thread changes records (their
// details, their rating) only while holding it, and waits at most one run.
QByteArray Serialize(const Contents& contents, std::mutex* records = nullptr);
// Replaces the file atomically (AtomicFile), so that a failed or interrupted save leaves the
// previous file whole; with BackupRule::Replace the file replaced is kept as PATH.bak when it is
// a regular file that holds something. A new file is only the user's to read. False when nothing
// was saved.
bool Save(const QString& path, const std::vector<const PlaylistPage*>& pages, int active,
          AtomicFile::Io* io = nullptr, BackupRule backup = BackupRule::Replace);
bool SaveBytes(const QString& path, const QByteArray& bytes, AtomicFile::Io* io = nullptr,
               BackupRule backup = BackupRule::Replace);

// Loads the blocks into new pages in tab order (Id = position), as the start-up does.
void LoadPlaylist(PlaylistPage& page, const Playlist& stored);

}  // namespace ModDatabase
