#pragma once
// A borderless single-line edit box filling a picture box (the search and the rename boxes).
// Focusing it selects all of its text; Changed comes once per change of the text.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "controls/clsSub.h"

class PictureBox;
#include <QLineEdit>

class clsTextEdit : public QObject, public ISubclass {
  Q_OBJECT

 public:
  explicit clsTextEdit(QObject* parent = nullptr);
  ~clsTextEdit() override;

  void SetTargetPictureBox(PictureBox* vData);
  void Create();
  QString text() const;
  void SetText(const QString& txt);
  void SetFocus();
  // What the box is for: a tool tip over it, and a placeholder shown while it is empty, drawn in
  // `placeholderBgr` (0x00BBGGRR).
  void SetHint(const QString& toolTip, const QString& placeholder, std::uint32_t placeholderBgr);
  QLineEdit* Edit() const { return m_edit; }

  std::intptr_t WindowProc(bool& bHandled, QObject* hWnd, QEvent* event, std::intptr_t dwRefData) override;

 signals:
  // KeyCode: the virtual-key number; Shift: the key data (bit 30 set for a repeat), as given by
  // the system; the edit box gets the key unchanged whatever a handler does.
  void KeyDown(int KeyCode, int Shift);
  void EditLostFocus();
  void EditGotFocus();
  void Changed();

 private:
  void Fit();

  QPointer<PictureBox> m_pic;
  QPointer<QLineEdit> m_edit;
};
