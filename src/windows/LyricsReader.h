#pragma once
// The playing song's lyrics, read on a thread of their own. A lyrics file or tag of the usual size
// is read within a moment and shown before the song's first drawing, as if read in place; one of a
// million lines (or a tag of megabytes) is shown once it is read, while the song still plays, and
// the window goes on meanwhile.

#include <QObject>
#include <QString>
#include <functional>
#include <list>
#include <memory>

class QThread;
namespace modLrc {
class LrcState;
}  // namespace modLrc

class LyricsReader : public QObject {
  Q_OBJECT
 public:
  // How long a start waits for the lyrics before the song goes on without them for now.
  static constexpr int kWaitMs = 10;

  // The lyrics read become the loaded ones of `lyrics` (which outlives the reader), always on
  // this object's thread. `shownLater` runs on it when lyrics that took longer than kWaitMs have
  // been shown; `stillWanted` is asked first, and false drops them.
  LyricsReader(modLrc::LrcState& lyrics, std::function<void()> shownLater, std::function<bool()> stillWanted,
               QObject* parent = nullptr);
  ~LyricsReader() override;

  // Reads the song's lyrics (the file `lrcPath` first, then its tags) in the legacy encoding
  // `choice` names, empty to tell it from their bytes; true when the reading was done within
  // kWaitMs, and the lyrics (or none) are shown already.
  bool Read(const QString& lrcPath, const QString& songFile, const QString& choice = QString());
  // A reading still under way is not shown (the song stopped).
  void Cancel() { ++m_generation; }

 private:
  struct Job;
  void Finished(const std::shared_ptr<Job>& job, QThread* thread);

  modLrc::LrcState& m_lrc;
  std::function<void()> m_shownLater;
  std::function<bool()> m_stillWanted;
  quint64 m_generation = 0;
  std::list<QThread*> m_threads;
};
