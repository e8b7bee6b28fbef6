#include "windows/TagReadAhead.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "controls/clsListViewControl.h"
#include "windows/IMainWindow.h"
#include "windows/frmPlayList.h"

namespace {
// A delivery runs at most this long on the window thread before it lets other events through.
constexpr qint64 kDeliveryBudgetNs = 4'000'000;
}  // namespace

TagReadAhead::TagReadAhead(std::mutex& records, QObject* parent, int threads)
    : QObject(parent), m_records(records) {
  // The readers wait on the disk as much as they compute; a few more than half the cores keeps
  // them busy without taking the machine from the sound and the window.
  m_threads = threads > 0 ? threads : std::clamp(QThread::idealThreadCount() / 2 + 1, 1, 8);
  m_pool.setMaxThreadCount(m_threads);
  m_pool.setThreadPriority(QThread::LowPriority);
}

TagReadAhead::~TagReadAhead() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_jobs.clear();
  }
  m_pool.waitForDone();
}

bool TagReadAhead::Idle() const { return m_queued.empty(); }

void TagReadAhead::Queue(frmPlayList& page) {
  const clsListView& list = page.List();
  std::vector<Job> front, back;
  IMainWindow* main = page.MainWindow();
  auto take = [&](const ItemPtr& e, std::vector<Job>& to) {
    if (!e || e->Tag || e->Cue || m_queued.count(e.get())) return;
    m_queued.insert(e.get());
    to.push_back({e, e.get(), e->File, main ? main->EncodingChoice(e->File) : QString()});
  };
  // The rows on the screen are view positions; the rest goes in full-list order.
  if (const clsListViewControl* c = page.ListWindow(); c && page.isVisible()) {
    const int last = std::min(c->BottomItem() + 1, list.ListCount() - 1);
    for (int i = std::max(0, c->TopItem()); i <= last; ++i) take(list.ArrItem(i), front);
  }
  const int n = list.P_Full_Count();
  for (int i = 0; i < n; ++i) take(list.P_Full_Item(i), back);
  {
    std::lock_guard lock(m_mutex);
    m_tagCase = page.TagCaseNow();
  }
  if (front.empty() && back.empty()) return;
  if (std::find(m_pages.begin(), m_pages.end(), &page) == m_pages.end()) m_pages.emplace_back(&page);
  {
    std::lock_guard lock(m_mutex);
    // What is on the screen now goes before whatever an earlier add left waiting.
    m_jobs.insert(m_jobs.begin(), std::make_move_iterator(front.begin()),
                  std::make_move_iterator(front.end()));
    m_jobs.insert(m_jobs.end(), std::make_move_iterator(back.begin()), std::make_move_iterator(back.end()));
  }
  StartReaders();
}

void TagReadAhead::StartReaders() {
  std::lock_guard lock(m_mutex);
  while (m_reading < m_threads && m_reading < int(m_jobs.size())) {
    ++m_reading;
    m_pool.start([this] { Read(); });
  }
}

void TagReadAhead::Read() {
  while (true) {
    Job job;
    ModSongInfo::TagCase tagCase = ModSongInfo::TagCase::AsTagged;
    {
      std::lock_guard lock(m_mutex);
      if (m_stop || m_jobs.empty()) {
        --m_reading;
        return;
      }
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
      tagCase = m_tagCase;
      ++m_inFlight;
    }
    // Only the path, its encoding and the tag case cross to this thread; the record is touched on
    // the window thread alone.
    std::optional<clsItem> details = ModSongInfo::ReadDetails(job.file, tagCase, job.encoding);
    Result r{std::move(job), std::move(details)};
    bool post = false;
    {
      std::lock_guard lock(m_mutex);
      --m_inFlight;
      m_results.push_back(std::move(r));
      post = !m_deliveryPosted;
      m_deliveryPosted = true;
    }
    if (post) QMetaObject::invokeMethod(this, &TagReadAhead::Deliver, Qt::QueuedConnection);
  }
}

void TagReadAhead::Deliver() {
  std::vector<Result> results;
  {
    std::lock_guard lock(m_mutex);
    results.swap(m_results);
    m_deliveryPosted = false;
  }
  QElapsedTimer clock;
  clock.start();
  std::unordered_set<const clsItem*> filled;
  size_t done = 0;
  for (; done < results.size(); ++done) {
    if (done % 16 == 0 && clock.nsecsElapsed() > kDeliveryBudgetNs) break;
    Result& r = results[done];
    m_queued.erase(r.job.key);
    const ItemPtr e = r.job.item.lock();
    if (!e) continue;
    // The drawing may have read it meanwhile, or the record may now name another file.
    if (e->Tag || e->Cue || e->File != r.job.file) continue;
    {
      std::lock_guard lock(m_records);
      ModSongInfo::ApplyDetails(*e, r.details);
    }
    filled.insert(e.get());
    ++m_filled;
  }
  if (done < results.size()) {
    // The rest waits for the next turn of the event loop, in front of what came in since.
    std::lock_guard lock(m_mutex);
    m_results.insert(m_results.begin(), std::make_move_iterator(results.begin() + qsizetype(done)),
                     std::make_move_iterator(results.end()));
    if (!m_deliveryPosted) {
      m_deliveryPosted = true;
      QMetaObject::invokeMethod(this, &TagReadAhead::Deliver, Qt::QueuedConnection);
    }
  }
  // Only rows on the screen are drawn again.
  if (!filled.empty()) {
    for (const QPointer<frmPlayList>& page : m_pages) {
      if (!page || !page->isVisible()) continue;
      clsListViewControl* c = page->ListWindow();
      const clsListView& list = page->List();
      const int last = std::min(c->BottomItem() + 1, list.ListCount() - 1);
      for (int i = std::max(0, c->TopItem()); i <= last; ++i)
        if (const ItemPtr e = list.ArrItem(i); e && filled.count(e.get())) c->RedrawItem(i);
    }
  }
  bool idle;
  {
    std::lock_guard lock(m_mutex);
    idle = m_jobs.empty() && m_inFlight == 0 && m_results.empty();
  }
  if (idle) {
    m_queued.clear();
    m_pages.erase(std::remove_if(m_pages.begin(), m_pages.end(), [](const auto& p) { return !p; }),
                  m_pages.end());
    emit Finished();
  }
}
