#pragma once
// Which songs of one add are opened to look for a cue sheet inside them (EmbeddedCueSheet).
// An image that carries its sheet holds a whole disc, so a folder holds one or a few of them; a
// folder of many songs holds an album's tracks or the discs of one set, and the first song looked
// into tells which. Looking into every song would open each file of a large add once more than
// reading its details does; this way a folder of tracks costs one look, and a folder of images
// is split image by image as before. The choice is made while the songs are added, never later:
// a row does not turn into several once its details are read.

#include <QStringList>
#include <vector>

class SheetLooks {
 public:
  // A folder with at most this many songs that may hold a sheet has each of them looked into.
  static constexpr int kFewSongs = 4;

  // `files`: the songs of one add, in its order; an empty entry is no song. Songs of one folder
  // that stand together (as a walk lists a folder, and a list an album) count as that folder's.
  explicit SheetLooks(const QStringList& files);

  // Whether files[i] is to be looked into; asked in order, each look's finding told to Held.
  bool Look(qsizetype i) const;
  void Held(qsizetype i, bool held);

 private:
  struct Run {
    int songs = 0;         // songs that may hold a sheet
    bool decided = false;  // a look has told what the run holds
    bool images = false;   // that look found a sheet
  };
  std::vector<int> m_runOf;  // per file: its run, -1 for one that cannot hold a sheet
  std::vector<Run> m_runs;
};
