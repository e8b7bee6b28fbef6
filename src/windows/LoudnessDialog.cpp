#include "windows/LoudnessDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "info/GainTagWriter.h"
#include "info/LoudnessStore.h"

LoudnessDialog::LoudnessDialog(std::vector<LoudnessScan::Song> songs, LoudnessStore& store,
                               std::function<void(const QString& path)> measured, QWidget* parent)
    : QDialog(parent),
      m_scan(std::make_unique<LoudnessScan>(std::move(songs))),
      m_store(store),
      m_measured(std::move(measured)) {
  setWindowTitle(QStringLiteral("測量音量"));
  m_status = new QLabel(QStringLiteral("正在測量 %1 首歌曲…").arg(m_scan->Total()), this);
  m_bar = new QProgressBar(this);
  m_bar->setRange(0, std::max(1, m_scan->Total()));
  m_cancel = new QPushButton(QStringLiteral("取消"), this);
  m_write = new QPushButton(QStringLiteral("寫入標籤"), this);
  m_write->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_write);
  buttons->addWidget(m_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_status);
  layout->addWidget(m_bar);
  layout->addLayout(buttons);
  connect(m_scan.get(), &LoudnessScan::Progress, m_bar, [this](int done, int) { m_bar->setValue(done); });
  connect(m_scan.get(), &LoudnessScan::Finished, this, &LoudnessDialog::Finished);
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    if (m_cancel->text() == QStringLiteral("取消"))
      m_scan->Cancel();
    else
      accept();
  });
  connect(m_write, &QPushButton::clicked, this, [this] { WriteTags(); });
  m_scan->Start();
}

LoudnessDialog::~LoudnessDialog() = default;

QString LoudnessDialog::StatusText() const { return m_status->text(); }

void LoudnessDialog::Finished(bool cancelled) {
  m_cancel->setText(QStringLiteral("關閉"));
  if (cancelled) {
    m_status->setText(QStringLiteral("已取消測量"));
    return;
  }
  int kept = 0;
  for (std::size_t i = 0; i < m_scan->Songs().size(); ++i) {
    const LoudnessScan::Outcome& o = m_scan->Outcomes()[i];
    if (!o.track) continue;
    LoudnessStore::Entry e{o.track->lufs, o.track->truePeak, std::nullopt, std::nullopt};
    if (o.album) e.albumLufs = o.album->lufs, e.albumPeak = o.album->truePeak;
    if (m_store.Put(m_scan->Songs()[i].path, e)) ++kept;
  }
  m_store.Save();
  for (std::size_t i = 0; i < m_scan->Songs().size(); ++i)
    if (m_scan->Outcomes()[i].track && m_measured) m_measured(m_scan->Songs()[i].path);
  const int failed = m_scan->Total() - kept;
  m_status->setText(failed == 0 ? QStringLiteral("已測量 %1 首歌曲").arg(kept)
                                : QStringLiteral("已測量 %1 首歌曲，%2 首無法測量").arg(kept).arg(failed));
  m_write->setEnabled(kept > 0);
}

int LoudnessDialog::WriteTags() {
  int written = 0, readOnly = 0, failed = 0;
  for (std::size_t i = 0; i < m_scan->Songs().size(); ++i) {
    const LoudnessScan::Outcome& o = m_scan->Outcomes()[i];
    if (!o.track) continue;
    GainTagWriter::Gains g;
    g.trackGain = o.track->Gain();
    g.trackPeak = o.track->truePeak;
    if (o.album) g.albumGain = o.album->Gain(), g.albumPeak = o.album->truePeak;
    GainTagWriter writer;
    if (writer.Write(m_scan->Songs()[i].path, g))
      ++written;
    else if (writer.ReadOnly())
      ++readOnly;
    else
      ++failed;
  }
  QString text = QStringLiteral("已寫入 %1 首歌曲的標籤").arg(written);
  if (readOnly > 0) text += QStringLiteral("，%1 首是唯讀檔案").arg(readOnly);
  if (failed > 0) text += QStringLiteral("，%1 首無法寫入").arg(failed);
  m_status->setText(text);
  m_write->setEnabled(false);
  return written;
}
