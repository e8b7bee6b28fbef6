#include "controls/ModTextMove.h"

#include <QPointer>
#include <QTimer>
#include <cmath>
#include <cstdlib>

#include "controls/AccessibleFactory.h"
#include "controls/ModTheme.h"
#include "controls/PictureBox.h"

ModTextMove::ModTextMove(QObject* parent) : QObject(parent) {}

void ModTextMove::Reschedule() {
  m_pendingTicks = 1;
  if (m_timer && m_timer->isActive() && m_timer->interval() != m_baseInterval)
    m_timer->setInterval(m_baseInterval);
}

void ModTextMove::SetTimer(bool on) {
  m_timerOn = on;
  m_pendingTicks = 1;
  if (!m_timer) return;
  if (on && !m_timer->isActive())
    m_timer->start(m_baseInterval);
  else if (!on)
    m_timer->stop();
}

void ModTextMove::Draw(bool redraw) {
  if (m_dryRun)
    m_wouldDraw = true;
  else
    DrawCaption(redraw);
}

// The number of ticks from now up to and including the next one that draws (at most `limit`).
int ModTextMove::TicksUntilDraw(int limit) {
  const int index = CaptionIndex, ticks = CaptionTicks, pause = CaptionPause, step = CaptionStep;
  const bool rolling = CaptionRolling, atEnd = CaptionAtEnd, back = CaptionBack;
  const QRect rect = CaptionRect;
  const int textW = CaptionTextW, textH = CaptionTextH;
  m_dryRun = true;
  m_wouldDraw = false;
  int n = 0;
  while (n < limit && !m_wouldDraw) {
    ++n;
    CaptionTick();
  }
  m_dryRun = false;
  CaptionIndex = index;
  CaptionTicks = ticks;
  CaptionPause = pause;
  CaptionStep = step;
  CaptionRolling = rolling;
  CaptionAtEnd = atEnd;
  CaptionBack = back;
  CaptionRect = rect;
  CaptionTextW = textW;
  CaptionTextH = textH;
  return n;
}

void ModTextMove::Init(PictureBox* picture, QTimer* tick) {
  AccessibleFactory::Mark(picture, AccessibleFactory::Kind::Caption, this);
  m_box = picture;
  m_timer = tick;
  if (m_timer && m_timer->interval() > 0) m_baseInterval = m_timer->interval();
  if (m_box) {
    QFont font = ModTheme::MakeFont(QStringLiteral("Tahoma"), 12, true);
    font.setPointSizeF(9);
    m_box->SetBoxFont(font);
    m_box->SetBackColor(ModTheme::kBack);
    m_box->SetForeColor(0xEBEAEA);  // RGB 234, 234, 235
  }
}

void ModTextMove::ResetCaptions() {
  CaptionIndex = 1;
  CaptionStep = 4;
  CaptionPause = 50;
  CaptionRolling = false;
  CaptionAtEnd = false;
  CaptionBack = false;
  MoveTo(0, Y());
  Reschedule();
}

void ModTextMove::ClearCaptions() {
  Captions.clear();
  CaptionTicks = 0;
  SetTimer(false);
  DrawCaption(true);
}

void ModTextMove::AddCaption(const QString& text, int position) {
  if (position < 0)
    Captions.append(text);
  else if (position < Captions.size())
    Captions.insert(position, text);
  SetTimer(true);
  Reschedule();
  DrawCaption(true);
}

void ModTextMove::RemoveCaption(int position) {
  if (position >= 0 && position < Captions.size()) Captions.removeAt(position);
  Reschedule();
}

void ModTextMove::TimerTick() {
  // The ticks before the last were counted ahead as ones that draw nothing.
  for (int i = 0; i < m_pendingTicks; ++i) CaptionTick();
  if (!m_timerOn || !m_timer || !m_timer->isActive()) {
    m_pendingTicks = 1;
    return;
  }
  constexpr int kLongestRest = 100;  // ten seconds: a resized box is seen within that time
  m_pendingTicks = TicksUntilDraw(kLongestRest);
  m_timer->setInterval(m_baseInterval * m_pendingTicks);
}

void ModTextMove::NewList() { Captions.clear(); }

void ModTextMove::DrawCaption(bool redraw) {
  if (!m_box) return;
  m_box->Cls();
  if (!m_timerOn || !redraw || Captions.isEmpty()) return;
  if (CaptionIndex < 1 || CaptionIndex > Captions.size()) return;  // a missing caption draws nothing
  const QString& shown = Captions[CaptionIndex - 1];
  const QSize size = m_box->TextExtent(shown);
  CaptionTextW = size.width();
  CaptionTextH = size.height();
  CaptionRect.setSize(size);
  m_box->DrawText(shown, X(), Y(), CaptionTextW, CaptionTextH, 0);
  if (CaptionRolling) {
    const QString& next = Captions[CaptionIndex < Captions.size() ? CaptionIndex : 0];
    m_box->DrawText(next, X(), Y() + m_box->ScaleHeight(), m_box->TextWidth(next), CaptionTextH, 0);
  }
}

void ModTextMove::CaptionTick() {
  if (!m_box) return;
  const int w = m_box->ScaleWidth(), h = m_box->ScaleHeight();
  const int centre = (h - CaptionTextH) / 2;
  if (CaptionRolling) {
    MoveTo(X(), Y() - CaptionStep);
    if (Y() <= -CaptionTextH) {
      CaptionIndex = CaptionIndex >= Captions.size() ? 1 : CaptionIndex + 1;
      MoveTo(X(), centre);
    }
    if (std::abs(Y() - centre) < CaptionStep) {
      CaptionRolling = false;
      CaptionTicks = 0;
      MoveTo(X(), centre);
      Draw(false);
    } else {
      Draw(true);
    }
  }
  if (CaptionRolling) return;

  if (CaptionTicks < 1) {
    MoveTo(X(), centre);
    Draw(true);
  }
  if (CaptionTextW <= w) {
    if (++CaptionTicks > CaptionPause) {
      CaptionRolling = true;
      MoveTo(0, Y());
    }
    return;
  }
  const double slideAt = 0.6 * CaptionPause, backAt = 1.3 * CaptionPause;
  if (!CaptionAtEnd && CaptionTicks >= slideAt) {
    int x = X() - 2;
    if (x < w - CaptionTextW) {
      x = w - CaptionTextW;
      CaptionAtEnd = true;
    }
    MoveTo(x, Y());
    Draw(true);
  } else if (CaptionAtEnd && !CaptionBack && CaptionTicks >= backAt) {
    int x = X() + 2;
    if (x > 0) {
      x = 0;
      CaptionBack = true;
    }
    MoveTo(x, Y());
    Draw(true);
  }
  const bool resting = (!CaptionAtEnd && !CaptionBack && CaptionTicks <= slideAt) ||
                       (CaptionAtEnd && CaptionTicks <= backAt) || (CaptionAtEnd && CaptionBack);
  if (resting) ++CaptionTicks;
  if (CaptionTicks > 2 * CaptionPause) {
    CaptionRolling = true;
    CaptionAtEnd = false;
    CaptionBack = false;
  }
}
