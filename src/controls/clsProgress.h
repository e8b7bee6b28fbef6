#pragma once
// A flat horizontal slider drawn on a picture box: a framed track with a bar from the left edge to
// the value, set by clicking, dragging or the wheel; on the seek bar it can also draw a small
// animated spectrum of the playing stream, one animation step per repaint.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/FocusMark.h"
#include "controls/PictureBox.h"
#include "controls/clsSub.h"

class AudioSession;

class clsProgress : public QObject, public ISubclass {
  Q_OBJECT

 public:
  static constexpr int kMaxBands = 81;
  static constexpr int kBins = 2048;
  // Page Up and Page Down move the value by this many wheel steps, the arrows by one.
  static constexpr int kPageSteps = 5;

  // Where the spectrum step takes its input; the default asks the main window, and (once
  // SetAudio gave it one) the audio library about the session's CurrentStream.
  struct SpectrumSource {
    std::function<bool()> shown;           // the bar is on the screen: its window shown, not minimised
    std::function<bool()> active;          // the stream plays, stalls or is paused
    std::function<void(float* bins)> fft;  // fills kBins magnitudes, or at least the first BinsRead()
  };

  // dpi 0: the primary screen's vertical logical dots per inch
  explicit clsProgress(QObject* parent = nullptr, double dpi = 0);
  ~clsProgress() override;

  void SetTargetPictureBox(PictureBox* vData);
  PictureBox* hWnd() const { return m_pic; }
  void Create();
  void Terminate();

  double Value() const { return m_dValue; }
  void SetValue(double pos);
  // A value the user chose without the mouse (a key, a screen reader): set, then announced as a
  // change by the user, as a wheel notch is.
  void SetValueByUser(double pos);
  // What the owner draws over the bar at this value (SetCaptionOf); empty without one.
  QString CaptionText() const { return m_captionOf ? m_captionOf(m_dValue) : QString(); }
  void SetValHit(double pos);
  double MAX() const { return m_dMax; }
  void SetMAX(double Val);
  int PageSize() const { return m_lPageSize; }
  void SetPageSize(int iNew) { m_lPageSize = iNew; }
  bool Enabled() const;
  void SetEnabled(bool on);
  bool EnabledVis() const { return m_bVis; }
  void SetEnabledVis(bool on) {
    m_bVis = on;
    m_paintedBar = -1;  // the next value repaints, so a spectrum switched off goes at once
  }
  int ProgressHeightDelta() const { return m_lDelta; }
  void SetProgressHeightDelta(int New_ProgressHeightDelta) {
    m_lDelta = New_ProgressHeightDelta;
    m_paintedBar = -1;
  }
  // What the owner draws over the bar from PostRender, as a function of Value. A new Value that
  // changes neither the bar's pixels nor this text repaints nothing but the spectrum's columns
  // that its step moved (the owner's PostRender drawing then clipped to them), so a seek bar fed
  // every few milliseconds repaints once a pixel or once a second, and a spectrum at rest not at all.
  void SetCaptionOf(std::function<QString(double value)> captionOf) {
    m_captionOf = std::move(captionOf);
    m_paintedBar = -1;
  }
  // The spectrum would be drawn by a repaint now: switched on, on the screen, the stream active.
  bool SpectrumShown() const;
  int Repaints() const { return m_repaints; }
  // Animation steps of the spectrum; a step that moves no column repaints nothing.
  int SpectrumSteps() const { return m_steps; }
  void SetBackColor(std::uint32_t clr);
  void SetFontSize(double pFontSize);  // shown from the next repaint of the whole box
  int TextWidth(const QString& str) const;
  int TextHeight(const QString& str) const;
  // Draws str at (cx, cy), or centred across the box (then the spectrum moves 100 pixels left
  // of it); Color -1 keeps the box's text colour.
  void text(const QString& str, int cx = 0, int cy = 0, bool hcenter = false, std::int64_t Color = -1);
  double CursorOnPos() const;
  bool CursorInside() const { return m_bInside; }
  bool MouseDriving() const { return m_bDriving; }
  void SetFocus();
  // The keyboard works on the bar: its frame is drawn in the theme's focus colour.
  bool FocusShown() const;

  void PaintMe();

  // spectrum state, for the owner's and the tests' eyes
  int BandMax() const { return m_lBandMax; }
  int SpectrumX() const { return m_iSpectrumX; }
  double BandLevel(int b) const { return m_BandLevel[b]; }
  float PeakY(int b) const { return m_PeakY[b]; }
  int PeakHold(int b) const { return m_PeakHold[b]; }
  void SetSpectrumSource(SpectrumSource source) { m_source = std::move(source); }
  // The spectrum of the session's playing stream; the session outlives the bar.
  void SetAudio(AudioSession& audio);

  // The magnitudes the bands read, from bin 0: a source may leave the rest unset.
  int BinsRead() const;
  static int BandMaxForDpi(double dpi);
  static std::uint32_t GradientColour(double t);  // 0x00BBGGRR

  std::intptr_t WindowProc(bool& bHandled, QObject* hWnd, QEvent* event, std::intptr_t dwRefData) override;

 signals:
  void PositionSet(double pos, double CursorPos);
  void PositionSetByMouse(double pos);
  void MouseDown();
  void MouseMove(double value, double CursorPos, double x);
  void MouseUp();
  void Resize();
  void MouseInside(bool Enter);
  void PostRender(bool pEnabled);

 private:
  void OnMouseDown(int button, int shift, double x, double y);
  void OnMouseMove(int button, int shift, double x, double y);
  void OnMouseUp(int button, int shift, double x, double y);
  void OnResize();
  // One animation step of the bands and peaks, into m_columns; false when nothing is shown.
  bool nvis();
  void Render(bool columns);  // the whole box
  void RenderSpectrumStep();  // the columns that the step moved, or nothing
  void DrawBox(QPainter& dc, const QRect& area);
  void DrawColumns(int from, int to);
  void EmitPositionSet();
  int BarPixels() const;
  void OnKey(int key, Qt::KeyboardModifiers modifiers);

  QPointer<PictureBox> m_pic;
  QPointer<FocusMark> m_focusMark;
  double m_dMax = 1;
  double m_dValue = 0;
  int m_lPageSize = 2;
  int m_lDelta = 5;
  bool m_bDriving = false;
  bool m_bVis = false;
  bool m_bInside = false;
  bool m_bHooked = false;
  double m_sLastX = -1e9, m_sLastY = -1e9;
  int m_iSpectrumX = 0;
  int m_lBandMax = 70;
  std::array<double, kMaxBands> m_BandLevel{};
  // Where each band reads: bins firstBin .. firstBin + bins (bins + 1 of them, the sum divided by
  // bins), 4 apart for the first three fifths of the bands and 2 for the rest, a step of bins + 2;
  // weight is the band's share of the sum it carries on.
  struct Band {
    int firstBin = 0, bins = 0;
    double weight = 0;
  };
  std::array<Band, kMaxBands> m_bands{};
  std::array<float, kMaxBands> m_PeakY{};
  std::array<int, kMaxBands> m_PeakHold{};
  std::array<float, kBins> m_bins{};
  // What a band's column shows: dashes on the rows y = 1, 3 ... <= dashes counted from the
  // bottom, and its peak marker on image row `marker`.
  struct Column {
    int dashes = 0;
    int marker = 0;
    bool operator==(const Column&) const = default;
  };
  std::array<Column, kMaxBands> m_columns{};
  std::array<Column, kMaxBands> m_paintedColumns{};
  bool m_columnsPainted = false;  // the last repaint drew columns, at m_paintedSpectrumX
  int m_paintedSpectrumX = 0;
  bool m_paintedDriving = false;
  std::vector<QRgb> m_dashColour;  // by y, for the box's height
  int m_steps = 0;
  SpectrumSource m_source;
  std::function<QString(double)> m_captionOf;
  int m_paintedBar = -1;  // what the last repaint showed
  QString m_paintedCaption;
  int m_repaints = 0;
};
