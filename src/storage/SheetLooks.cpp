#include "storage/SheetLooks.h"

#include "audio/EmbeddedCueSheet.h"

SheetLooks::SheetLooks(const QStringList& files) {
  m_runOf.assign(size_t(files.size()), -1);
  QStringView folder;
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString& f = files.at(i);
    if (f.isEmpty() || !EmbeddedCueSheet::MayHold(f)) continue;
    const QStringView own = QStringView(f).first(f.lastIndexOf(QLatin1Char('/')) + 1);
    if (m_runs.empty() || own != folder) {
      m_runs.emplace_back();
      folder = own;
    }
    m_runOf[size_t(i)] = int(m_runs.size()) - 1;
    ++m_runs.back().songs;
  }
}

bool SheetLooks::Look(qsizetype i) const {
  const int run = i >= 0 && size_t(i) < m_runOf.size() ? m_runOf[size_t(i)] : -1;
  if (run < 0) return false;
  const Run& r = m_runs[size_t(run)];
  return r.songs <= kFewSongs || !r.decided || r.images;
}

void SheetLooks::Held(qsizetype i, bool held) {
  const int run = i >= 0 && size_t(i) < m_runOf.size() ? m_runOf[size_t(i)] : -1;
  if (run < 0) return;
  Run& r = m_runs[size_t(run)];
  if (r.decided) return;
  r.decided = true;
  r.images = held;
}
