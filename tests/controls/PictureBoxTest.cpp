#include <gtest/gtest.h>

#include <QPainter>

#include "ControlsTestUtil.h"
#include "controls/PictureBox.h"

namespace {
// The box's image after clearing it and drawing one text at (4, 2).
QImage Drawn(PictureBox& box, const QString& text) {
  box.Cls();
  box.TextOut(4, 2, text);
  return box.Image().copy();
}
}  // namespace

// A box keeps the last text it drew laid out: every text, in every font, still comes out as the
// painter draws it, whatever the box drew before.
TEST(PictureBox, TextOutDrawsWhatThePainterDrawsWhateverCameBefore) {
  QWidget top;
  auto* box = new PictureBox(&top);
  box->setGeometry(0, 0, 160, 24);
  box->SetForeColor(0x777777);
  const struct {
    const char* text;
    double points;  // 0: the font as it was
  } cases[] = {{"1:05 / 4:00", 0}, {"1:05 / 4:00", 0}, {"1:06 / 4:00", 0}, {"1:06 / 4:00", 14},
               {"1:06 / 4:00", 0}, {"夜車 1:06", 0},   {"a\tb", 0},        {"", 0},
               {"1:06 / 4:00", 9}};
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    if (c.points > 0) box->SetFontSize(c.points);
    const QImage shown = Drawn(*box, text);
    QImage want(shown.size(), shown.format());
    want.fill(BgrColour(box->BackColor()));
    {
      QPainter p(&want);
      p.setFont(box->BoxFont());
      p.setPen(BgrColour(0x777777));
      p.drawText(QPoint(4, 2 + QFontMetrics(p.font()).ascent()), text);
    }
    EXPECT_EQ(shown, want) << c.text << " at " << c.points;
    EXPECT_EQ(box->TextWidth(text), QFontMetrics(box->BoxFont()).horizontalAdvance(text)) << c.text;
  }
}
