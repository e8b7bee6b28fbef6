#pragma once
// The scrolling caption of the main window's title strip: one caption at a time, resting, sliding
// when wider than the box, then rolling upwards to the next one. The owner's caption timer
// (100 ms) calls CaptionTick; the module starts and stops that timer itself.

#include <QRect>
#include <QString>
#include <QStringList>

class PictureBox;
class QTimer;

namespace ModTextMove {

extern QStringList Captions;  // position 1 is Captions[0]
extern int CaptionIndex;      // 1-based
extern int CaptionTicks;
extern bool CaptionRolling;
extern int CaptionPause;
extern int CaptionStep;
extern QRect CaptionRect;  // x, y of the shown caption; its size is the text's
extern int CaptionTextW;
extern int CaptionTextH;
extern bool CaptionAtEnd;
extern bool CaptionBack;

// The caption box and the timer that drives the tick (the owner connects its timeout to
// CaptionTick). Gives the box its colours and font.
void Init(PictureBox* box, QTimer* timer);
bool TimerEnabled();

// For a new song: index 1, step 4, pause 50, and the horizontal offset, the roll and both slide
// flags restarted, so nothing of the previous song's caption carries over.
void ResetCaptions();
void ClearCaptions();
void AddCaption(const QString& text, int position = -1);  // -1 appends; 0..Count-1 inserts before
void RemoveCaption(int position);                         // 0-based
void NewList();  // the idle display: an empty list, nothing else changes
void CaptionTick();
// What the caption timer runs: the ticks its firing stands for, then the wait until the next tick
// that draws something (one interval while the caption moves, the whole rest while it rests).
void TimerTick();
int PendingTicks();
void DrawCaption(bool redraw);

}  // namespace ModTextMove
