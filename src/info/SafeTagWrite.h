#pragma once
// Changes a song's tags so that a crash, a kill or a full disk at any moment leaves the song as it
// was: the file is copied beside itself, TagLib changes the copy, the copy is flushed, synced and
// renamed over the song (through a symbolic link, over the file it points to). Only the bytes
// TagLib rewrites change; a song that is playing keeps playing from the file it opened.

#include <QString>
#include <functional>

#include "platform/AtomicFile.h"

namespace TagLib {
class File;
}

class SafeTagWrite {
 public:
  // Changes the tags of the open copy and saves them; false when that failed.
  using Change = std::function<bool(TagLib::File& file)>;

  // `io` makes the system calls of the copy, the sync and the rename (tests fail one of them).
  explicit SafeTagWrite(AtomicFile::Io* io = nullptr);

  bool Apply(const QString& path, const Change& change);

  // Why the last Apply failed ("write: No space left on device"), empty after a success.
  QString Error() const { return m_error; }
  // The last Apply refused a file that may not be written.
  bool ReadOnly() const { return m_readOnly; }

 private:
  bool Fail(const char* step, int err);

  AtomicFile::Io* m_io;
  QString m_error;
  bool m_readOnly = false;
};
