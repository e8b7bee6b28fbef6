// A small window with the owner-drawn controls at work: the seek bar with its spectrum over a
// looping sound, the volume bar, the scrolling caption, the search box and the size grip.
//
//   sonvale-controls-demo [SOUND] [--grab OUT.png [--after MS]]

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"
#include "audio/ModBass.h"
#include "controls/ModTextMove.h"
#include "controls/ModTheme.h"
#include "controls/PictureBox.h"
#include "controls/clsProgress.h"
#include "controls/clsTextEdit.h"

#ifndef SV_DEMO_SOUND
#define SV_DEMO_SOUND ""
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString sound = QStringLiteral(SV_DEMO_SOUND), grab;
  int after = 3000;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--grab" && i + 1 < args.size())
      grab = args[++i];
    else if (args[i] == "--after" && i + 1 < args.size())
      after = args[++i].toInt();
    else
      sound = args[i];
  }

  QWidget window;
  window.setWindowTitle(QStringLiteral("Sonvale 控制項"));
  window.resize(600, 150);
  window.setMinimumSize(300, 120);
  window.setAutoFillBackground(true);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, BgrColour(0x222222));
  window.setPalette(pal);

  auto* picMain = new PictureBox(&window);
  auto* picSliderH = new PictureBox(&window);
  auto* picSliderVolH = new PictureBox(&window);
  auto* picSearchFrame = new PictureBox(&window);
  auto* picSearch = new PictureBox(picSearchFrame);
  auto* picBarSize = new PictureBox(&window);
  picBarSize->setCursor(Qt::SizeFDiagCursor);
  picSearch->SetBackColor(0x222222);
  picSearch->SetForeColor(0xDDDDDD);

  QTimer timer1;
  timer1.setInterval(100);
  ModTextMove caption;
  QObject::connect(&timer1, &QTimer::timeout, [&caption] { caption.CaptionTick(); });
  caption.Init(picMain, &timer1);

  // Before the bars, whose spectrum reads its playing stream: it goes after them.
  AudioSession session;
  clsProgress sliderH, sliderVolH;
  sliderH.SetAudio(session);
  sliderH.SetTargetPictureBox(picSliderH);
  sliderH.Create();
  sliderH.SetProgressHeightDelta(0);
  sliderH.SetBackColor(0x222222);
  sliderH.SetEnabledVis(true);
  picSliderH->SetBoxFont(ModTheme::MakeFont(QStringLiteral("Tahoma"), 12));
  sliderVolH.SetTargetPictureBox(picSliderVolH);
  sliderVolH.Create();
  sliderVolH.SetProgressHeightDelta(0);
  sliderVolH.SetBackColor(0x222222);
  sliderVolH.SetMAX(10000);
  sliderVolH.SetPageSize(200);

  clsTextEdit txtSearch;
  txtSearch.SetTargetPictureBox(picSearch);
  txtSearch.Create();
  txtSearch.SetText(QStringLiteral("周杰倫"));
  QObject::connect(&txtSearch, &clsTextEdit::Changed, [&] {
    window.setWindowTitle(QStringLiteral("Sonvale 控制項 - 搜尋: ") + txtSearch.text());
  });

  auto layout = [&] {
    const int w = window.width(), h = window.height();
    picMain->setGeometry(10, 3, w - 101, 22);
    picSliderH->setGeometry(10, 40, w - 126, 15);
    picSliderVolH->setGeometry(w - 111, 40, 101, 15);
    picSearchFrame->setGeometry(10, 70, w / 2 - 10, 22);
    picSearch->setGeometry(4, 2, picSearchFrame->width() - 8, 18);
    picBarSize->setGeometry(w - 17, h - 17, 17, 17);
    picSearchFrame->Cls();
    picSearchFrame->Line(0, 21, picSearchFrame->width(), 21, 0x555555);
    ModTheme::DrawSizeGrip(*picBarSize);
  };
  struct Relayout : QObject {
    std::function<void()> fn;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Resize) fn();
      return false;
    }
  } relayout;
  relayout.fn = layout;
  window.installEventFilter(&relayout);
  QObject::connect(picBarSize, &PictureBox::MouseDown, [&](int button, int, double, double) {
    if (button == 1 && window.windowHandle())
      window.windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
  });

  // The sound, looping through the default device (silent dummy output when there is none).
  AudioLibrary::Library& lib = session.Library();
  lib.Init(-1, 44100);
  AudioLibrary::Handle stream = lib.StreamCreateFile(sound);
  if (!stream && !sound.isEmpty()) std::fprintf(stderr, "cannot play %s\n", qPrintable(sound));
  session.CurrentStream = stream;
  lib.ChannelPlay(stream, true);
  sliderH.SetMAX(std::max(1.0, AudioLibrary::ChannelBytes2Seconds(stream, lib.ChannelGetLength(stream))));
  sliderVolH.SetValue(lib.StreamVolume());
  QObject::connect(&sliderVolH, &clsProgress::PositionSet,
                   [&lib](double pos, double) { lib.SetStreamVolume(static_cast<int>(pos)); });
  QObject::connect(&sliderH, &clsProgress::PositionSetByMouse, [&](double pos) {
    lib.ChannelSetPosition(stream, AudioLibrary::ChannelSeconds2Bytes(stream, pos));
  });
  QObject::connect(&sliderH, &clsProgress::PostRender, [&](bool) {
    const double now = AudioLibrary::ChannelBytes2Seconds(stream, lib.ChannelGetPosition(stream));
    sliderH.text(QStringLiteral("%1 / %2").arg(ModBass::FormatTime(now), ModBass::FormatTime(sliderH.MAX())),
                 0, 0, true, 0x777777);
  });

  QTimer tmrSong;
  tmrSong.setInterval(30);
  QObject::connect(&tmrSong, &QTimer::timeout, [&] {
    if (lib.ChannelIsActive(stream) == AudioLibrary::Stopped) lib.ChannelPlay(stream, true);
    if (!sliderH.MouseDriving())
      sliderH.SetValue(AudioLibrary::ChannelBytes2Seconds(stream, lib.ChannelGetPosition(stream)));
  });
  tmrSong.start();

  const QString title = QFileInfo(sound).completeBaseName();
  caption.ResetCaptions();
  caption.ClearCaptions();
  caption.AddCaption(
      QStringLiteral("播放 > ") + (title.isEmpty() ? QStringLiteral("晴天 - 範例歌手") : title), -1);
  caption.AddCaption(
      QStringLiteral("下一首 > 一首名字很長很長的歌，長到標題列裡放不下，要左右滑動才看得完 - 某位歌手"), -1);

  window.show();
  layout();

  if (!grab.isEmpty()) {
    QTimer::singleShot(after, [&] {
      const bool ok = window.grab().save(grab);
      std::fprintf(stderr, "%s %s\n", ok ? "saved" : "could not save", qPrintable(grab));
      app.exit(ok ? 0 : 1);
    });
  }
  const int rc = app.exec();
  sliderH.Terminate();
  sliderVolH.Terminate();
  session.CurrentStream = 0;
  lib.StreamFree(stream);
  lib.Free();
  return rc;
}
