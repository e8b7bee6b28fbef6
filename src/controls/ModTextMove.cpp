#include "controls/ModTextMove.h"

#include <QPointer>
#include <QTimer>
#include <cmath>
#include <cstdlib>

#include "controls/AccessibleFactory.h"
#include "controls/ModTheme.h"
#include "controls/PictureBox.h"

namespace ModTextMove {

QStringList Captions;
int CaptionIndex = 1;
int CaptionTicks = 0;
bool CaptionRolling = false;
int CaptionPause = 50;
int CaptionStep = 4;
QRect CaptionRect;
int CaptionTextW = 0;
int CaptionTextH = 0;
bool CaptionAtEnd = false;
bool CaptionBack = false;

namespace {
QPointer<PictureBox> box;
QPointer<QTimer> timer;
bool timerOn = false;  // mirrors the timer, also when none is attached
int baseInterval = 100;
// The ticks the timer's next firing stands for: while a caption rests, the ticks that would only
// count are made in one go at the end of the rest instead of waking the program ten times a second.
int pendingTicks = 1;
bool dryRun = false;  // a tick counted ahead: it draws nothing and only notes that it would
bool wouldDraw = false;

void Reschedule() {
  pendingTicks = 1;
  if (timer && timer->isActive() && timer->interval() != baseInterval) timer->setInterval(baseInterval);
}

void SetTimer(bool on) {
  timerOn = on;
  pendingTicks = 1;
  if (!timer) return;
  if (on && !timer->isActive())
    timer->start(baseInterval);
  else if (!on)
    timer->stop();
}

void Draw(bool redraw) {
  if (dryRun)
    wouldDraw = true;
  else
    DrawCaption(redraw);
}

// The number of ticks from now up to and including the next one that draws (at most `limit`).
int TicksUntilDraw(int limit) {
  const int index = CaptionIndex, ticks = CaptionTicks, pause = CaptionPause, step = CaptionStep;
  const bool rolling = CaptionRolling, atEnd = CaptionAtEnd, back = CaptionBack;
  const QRect rect = CaptionRect;
  const int textW = CaptionTextW, textH = CaptionTextH;
  dryRun = true;
  wouldDraw = false;
  int n = 0;
  while (n < limit && !wouldDraw) {
    ++n;
    CaptionTick();
  }
  dryRun = false;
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

int X() { return CaptionRect.left(); }
int Y() { return CaptionRect.top(); }
void MoveTo(int x, int y) { CaptionRect.moveTo(x, y); }
}  // namespace

void Init(PictureBox* picture, QTimer* tick) {
  AccessibleFactory::Mark(picture, AccessibleFactory::Kind::Caption);
  box = picture;
  timer = tick;
  if (timer && timer->interval() > 0) baseInterval = timer->interval();
  if (box) {
    QFont font = ModTheme::MakeFont(QStringLiteral("Tahoma"), 12, true);
    font.setPointSizeF(9);
    box->SetBoxFont(font);
    box->SetBackColor(ModTheme::kBack);
    box->SetForeColor(0xEBEAEA);  // RGB 234, 234, 235
  }
}

bool TimerEnabled() { return timerOn; }

void ResetCaptions() {
  CaptionIndex = 1;
  CaptionStep = 4;
  CaptionPause = 50;
  CaptionRolling = false;
  CaptionAtEnd = false;
  CaptionBack = false;
  MoveTo(0, Y());
  Reschedule();
}

void ClearCaptions() {
  Captions.clear();
  CaptionTicks = 0;
  SetTimer(false);
  DrawCaption(true);
}

void AddCaption(const QString& text, int position) {
  if (position < 0)
    Captions.append(text);
  else if (position < Captions.size())
    Captions.insert(position, text);
  SetTimer(true);
  Reschedule();
  DrawCaption(true);
}

void RemoveCaption(int position) {
  if (position >= 0 && position < Captions.size()) Captions.removeAt(position);
  Reschedule();
}

int PendingTicks() { return pendingTicks; }

void TimerTick() {
  // The ticks before the last were counted ahead as ones that draw nothing.
  for (int i = 0; i < pendingTicks; ++i) CaptionTick();
  if (!timerOn || !timer || !timer->isActive()) {
    pendingTicks = 1;
    return;
  }
  constexpr int kLongestRest = 100;  // ten seconds: a resized box is seen within that time
  pendingTicks = TicksUntilDraw(kLongestRest);
  timer->setInterval(baseInterval * pendingTicks);
}

void NewList() { Captions.clear(); }

void DrawCaption(bool redraw) {
  if (!box) return;
  box->Cls();
  if (!timerOn || !redraw || Captions.isEmpty()) return;
  if (CaptionIndex < 1 || CaptionIndex > Captions.size()) return;  // a missing caption draws nothing
  const QString& shown = Captions[CaptionIndex - 1];
  const QSize size = box->TextExtent(shown);
  CaptionTextW = size.width();
  CaptionTextH = size.height();
  CaptionRect.setSize(size);
  box->DrawText(shown, X(), Y(), CaptionTextW, CaptionTextH, 0);
  if (CaptionRolling) {
    const QString& next = Captions[CaptionIndex < Captions.size() ? CaptionIndex : 0];
    box->DrawText(next, X(), Y() + box->ScaleHeight(), box->TextWidth(next), CaptionTextH, 0);
  }
}

void CaptionTick() {
  if (!box) return;
  const int w = box->ScaleWidth(), h = box->ScaleHeight();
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

}  // namespace ModTextMove
