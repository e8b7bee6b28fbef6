#include "info/LoudnessScan.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <map>

#include "info/TagEditor.h"

LoudnessScan::LoudnessScan(std::vector<Song> songs, int threads, QObject* parent)
    : QObject(parent), m_songs(std::move(songs)), m_meters(m_songs.size()), m_outcomes(m_songs.size()) {
  const int cores = std::max(1, QThread::idealThreadCount());
  m_threadCount = std::max(1, std::min(threads > 0 ? threads : cores, int(m_songs.size())));
}

LoudnessScan::~LoudnessScan() {
  Cancel();
  Wait();
}

QString LoudnessScan::AlbumGroup(const QString& path, const QString& albumName) {
  if (albumName.trimmed().isEmpty()) return {};
  return QFileInfo(path).absolutePath() + QLatin1Char('\n') + albumName.trimmed();
}

void LoudnessScan::Start() {
  if (!m_threads.empty()) return;
  if (m_songs.empty()) {
    QMetaObject::invokeMethod(
        this, [this] { emit Finished(false); }, Qt::QueuedConnection);
    return;
  }
  m_running = m_threadCount;
  for (int i = 0; i < m_threadCount; ++i) m_threads.emplace_back([this] { Work(); });
}

void LoudnessScan::Cancel() { m_cancel = true; }

void LoudnessScan::Wait() {
  for (std::thread& t : m_threads)
    if (t.joinable()) t.join();
}

void LoudnessScan::Work() {
  const int total = int(m_songs.size());
  for (int i; !m_cancel.load() && (i = m_next.fetch_add(1)) < total;) {
    Song& song = m_songs[std::size_t(i)];
    if (song.albumFromTags) {
      const auto tags = TagEditor::Read(song.path);
      song.album = AlbumGroup(song.path, tags ? (*tags)[TagEditor::Album] : QString());
    }
    m_outcomes[std::size_t(i)].track = m_meters[std::size_t(i)].Measure(song.path, &m_cancel);
    const int done = m_done.fetch_add(1) + 1;
    QMetaObject::invokeMethod(
        this, [this, done, total] { emit Progress(done, total); }, Qt::QueuedConnection);
  }
  // The last worker to end joins the albums, once every song is measured.
  if (m_running.fetch_sub(1) != 1) return;
  const bool cancelled = m_cancel.load();
  if (!cancelled) JoinAlbums();
  QMetaObject::invokeMethod(
      this, [this, cancelled] { emit Finished(cancelled); }, Qt::QueuedConnection);
}

void LoudnessScan::JoinAlbums() {
  std::map<QString, std::vector<std::size_t>> albums;
  for (std::size_t i = 0; i < m_songs.size(); ++i) {
    if (!m_songs[i].album.isEmpty()) albums[m_songs[i].album].push_back(i);
  }
  for (const auto& [key, members] : albums) {
    std::vector<const LoudnessMeter*> meters;
    for (std::size_t i : members) meters.push_back(&m_meters[i]);
    const std::optional<LoudnessMeter::Result> album = LoudnessMeter::Joined(meters);
    for (std::size_t i : members)
      if (m_outcomes[i].track) m_outcomes[i].album = album;
  }
  // The measurements are no longer needed; an album of long songs holds their blocks.
  m_meters.clear();
}
