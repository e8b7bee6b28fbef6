#pragma once
// Which stored songs the start-up keeps: a song stays when its file is a regular file, or when the
// folder that should hold it is missing as well (an unmounted drive brings it back). The files of
// one folder are looked up from that folder, kept open while the songs checked one after another
// share it, instead of from the root each time: a database of 150000 songs would otherwise spend
// most of its load walking the same folders again.

#include <QString>

#include "model/clsItem.h"

class SongFileCheck {
 public:
  SongFileCheck() = default;
  ~SongFileCheck();
  SongFileCheck(const SongFileCheck&) = delete;
  SongFileCheck& operator=(const SongFileCheck&) = delete;

  // The rule for the song's file.
  bool Keep(const clsItem& song);
  // The same from a file's name alone.
  static bool Keep(const QString& file);

 private:
  void Open(const CompactText& folder);
  void Close();

  CompactText m_folder;
  qsizetype m_folderBytes = 0;
  int m_fd = -1;
  QByteArray m_name;  // the name looked up, with its terminating NUL
};
