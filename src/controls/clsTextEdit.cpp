#include "controls/clsTextEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>

#include "controls/ModTheme.h"
#include "controls/PictureBox.h"
#include "controls/VirtualKey.h"

clsTextEdit::clsTextEdit(QObject* parent) : QObject(parent) {}

clsTextEdit::~clsTextEdit() {
  clsSub::Shared().HookClearAll(this);
  delete m_edit;  // a QPointer: nothing when the picture box took it along
}

void clsTextEdit::SetTargetPictureBox(PictureBox* vData) {
  if (m_pic) disconnect(m_pic, nullptr, this, nullptr);
  m_pic = vData;
  if (m_pic) connect(m_pic, &PictureBox::Resize, this, &clsTextEdit::Fit);
}

void clsTextEdit::Create() {
  if (!m_pic || m_edit) return;
  m_edit = new QLineEdit(m_pic);
  m_edit->setFrame(false);
  m_edit->setGeometry(0, 0, m_pic->ScaleWidth(), m_pic->ScaleHeight());
  // The box takes the picture box's colours, as the system's edit control takes its parent's.
  QPalette pal = m_edit->palette();
  pal.setColor(QPalette::Base, BgrColour(m_pic->BackColor()));
  pal.setColor(QPalette::Text, BgrColour(m_pic->ForeColor()));
  m_edit->setPalette(pal);
  ModTheme::SetWindowFont(m_edit, QStringLiteral("Tahoma"), 13);
  connect(m_edit, &QLineEdit::textChanged, this, [this] { emit Changed(); });
  clsSub::Shared().HookSet(this, m_pic);
  clsSub::Shared().HookSet(this, m_edit);
  m_edit->show();
}

QString clsTextEdit::text() const { return m_edit ? m_edit->text() : QString(); }

void clsTextEdit::SetText(const QString& txt) {
  if (m_edit) m_edit->setText(txt);
}

void clsTextEdit::SetFocus() {
  if (m_edit) m_edit->setFocus(Qt::OtherFocusReason);
}

void clsTextEdit::SetHint(const QString& toolTip, const QString& placeholder, std::uint32_t placeholderBgr) {
  if (m_pic) m_pic->setToolTip(toolTip);
  if (!m_edit) return;
  m_edit->setToolTip(toolTip);
  m_edit->setAccessibleName(toolTip);
  m_edit->setPlaceholderText(placeholder);
  QPalette pal = m_edit->palette();
  pal.setColor(QPalette::PlaceholderText, BgrColour(placeholderBgr));
  m_edit->setPalette(pal);
}

void clsTextEdit::Fit() {
  if (m_edit && m_pic) m_edit->setGeometry(0, 0, m_pic->ScaleWidth(), m_pic->ScaleHeight());
}

std::intptr_t clsTextEdit::WindowProc(bool&, QObject* hWnd, QEvent* event, std::intptr_t) {
  switch (event->type()) {
    case QEvent::FocusIn: {
      emit EditGotFocus();
      // After the focus change (and a click's caret placing) is done.
      QPointer<QLineEdit> edit = m_edit;
      QTimer::singleShot(0, this, [edit] {
        if (edit) edit->selectAll();
      });
      break;
    }
    case QEvent::FocusOut:
      emit EditLostFocus();
      break;
    case QEvent::KeyPress: {
      // A key the edit box leaves alone travels on to its parent: count it once.
      if (hWnd != m_edit && m_edit && m_edit->hasFocus()) break;
      const auto* key = static_cast<QKeyEvent*>(event);
      emit KeyDown(VirtualKeyOf(key), 1 | (key->isAutoRepeat() ? 1 << 30 : 0));
      break;
    }
    default:
      break;
  }
  return 0;
}
