#pragma once
// 測量音量: the loudness of songs measured on worker threads with a progress bar and a cancel; the
// results go to the player's store at once, and into the songs' tags on 寫入標籤.

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "info/LoudnessScan.h"

class LoudnessStore;
class QLabel;
class QProgressBar;
class QPushButton;

class LoudnessDialog : public QDialog {
  Q_OBJECT
 public:
  // `measured` runs for each song whose figures were kept, once the scan ended.
  LoudnessDialog(std::vector<LoudnessScan::Song> songs, LoudnessStore& store,
                 std::function<void(const QString& path)> measured, QWidget* parent = nullptr);
  ~LoudnessDialog() override;

  LoudnessScan& Scan() { return *m_scan; }
  // Writes the measured gains into the songs' tags; the number of songs written.
  int WriteTags();
  QString StatusText() const;

 private:
  void Finished(bool cancelled);

  std::unique_ptr<LoudnessScan> m_scan;
  LoudnessStore& m_store;
  std::function<void(const QString&)> m_measured;
  QLabel* m_status;
  QProgressBar* m_bar;
  QPushButton* m_cancel;
  QPushButton* m_write;
};
