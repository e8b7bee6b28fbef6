#include "windows/frmPlayList.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <iterator>
#include <utility>

#include "app/Settings.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "controls/ModMenu.h"
#include "controls/ModTextMove.h"
#include "controls/ModTheme.h"
#include "controls/PictureBox.h"
#include "controls/clsListViewControl.h"
#include "desktop/ModDesktop.h"
#include "info/ModSongInfo.h"
#include "platform/RawName.h"
#include "playback/ModPlaySequence.h"
#include "playback/PlayMode.h"
#include "storage/ModFileFind.h"
#include "windows/DialogSeams.h"
#include "windows/IMainWindow.h"
#include "windows/MenuCommand.h"
#include "windows/ModDialogs.h"
#include "windows/TagReadAhead.h"
#include "windows/clsPlayList.h"

namespace {

constexpr int kSortHeaderTwips = 255;
constexpr int kToolW[4] = {35, 40, 30, 65};  // picNext, picFolder, picWeb, picRating
const char* const kToolCaption[3] = {"Next", "Folder", "Web"};
constexpr int kHoverFrom[3] = {5, 5, 5}, kHoverTo[3] = {30, 35, 25};
enum { kNext = 0, kFolder = 1, kWeb = 2, kRating = 3 };
static_assert(MenuCommand::RereadFirst + int(std::size(kLegacyEncodings)) <= MenuCommand::RereadEnd);

// Nothing plays without a main window: the player's audio comes with it.
bool StreamActive(IMainWindow* w) {
  return w && w->audio().Library().ChannelIsActive(w->audio().CurrentStream) != AudioLibrary::Stopped;
}

const QFont& Font16() {
  static const QFont f = ModTheme::MakeFont(QStringLiteral("Tahoma"), 16);
  return f;
}
const QFont& Font13() {
  static const QFont f = ModTheme::MakeFont(QStringLiteral("Tahoma"), 13);
  return f;
}

// The play mode; a page without a main window plays its list on.
int LoopIndex(IMainWindow* w) { return w ? w->settings().LoopIndex : PlayMode::LoopAll; }

// The main window's caption; a page without a main window names nothing.
ModTextMove* TextMove(IMainWindow* w) { return w ? &w->TextMove() : nullptr; }

}  // namespace

IMainWindow* frmPlayList::MainWindow() const {
  if (m_main) return m_main;
  return m_strip ? m_strip->MainWindow() : nullptr;
}

ModMenu& frmPlayList::Menu() {
  IMainWindow* w = MainWindow();
  return w ? w->Menu() : m_ownMenu;
}

frmPlayList::frmPlayList(clsPlayList* strip, QWidget* parent) : QWidget(parent), m_strip(strip) {
  if (IMainWindow* w = MainWindow(); w && !w->settings().path().isEmpty())
    m_core.ProgramFolder = w->settings().folder();
  m_core.OnPopulationStart = [this] { m_list->Block(true); };
  m_core.OnPopulationFinish = [this] {
    m_list->Block(false);
    if (LoopIndex(MainWindow()) == PlayMode::Shuffle)
      m_shuffle = ModPlaySequence::ShuffledOrder(List().ListCount());
    List().followingByIndex(NextFollowing());
    AddItemNext(true);
    DrawQueueMark();  // queued songs may have left with the rows
    if (m_strip && Id() >= 0) m_strip->ReadAhead().Queue(*this);
  };
  m_core.OnEmptySearch = [this] {
    if (IMainWindow* w = MainWindow()) w->EmptySearch();
    if (!List().P_Filtered().isEmpty()) List().P_Filter(QString());
  };

  pnl_sort = new PictureBox(this);
  pnl_sort->SetBackColor(ModTheme::kPanel);
  pnl_sort->SetForeColor(0x666666);
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(8.25);
  pnl_sort->SetBoxFont(arial);
  const int header = SortHeaderHeight();
  pnl_sort->setGeometry(0, 0, width(), header);

  m_list = new clsListViewControl(this, 38);
  m_list->setGeometry(0, header, width(), std::max(0, height() - header));
  m_list->SetBackColor(ModTheme::kPanel);
  m_list->ColumnAdd(0, 100, QCoreApplication::translate("frmPlayList", "標題"));
  m_list->ColumnAdd(1, 65, QCoreApplication::translate("frmPlayList", "歌手"));
  m_list->ColumnAdd(2, 120, QCoreApplication::translate("frmPlayList", "專輯"));
  m_list->ColumnAdd(3, 50, QCoreApplication::translate("frmPlayList", "時間"));
  // The way in for a new user: the main menu button and its entries by their own captions.
  m_list->SetEmptyText(
      QCoreApplication::translate("frmPlayList",
                                  "將歌曲、資料夾或播放清單拖放到這裡，或從 選 單 → 加入檔案 / 加入資料夾"),
      ModTheme::DimText);
  List().SetControl(m_list);
  m_list->SetRowAccess({[this](int row) { return RowAccessName(row); },
                        [this](int row) { return row >= 0 && row == List().IndexOfPlaying(); },
                        [this](int row) { PlayRow(row); }, [this] { return Title(); },
                        QCoreApplication::translate("frmPlayList", "正在播放")});

  for (int t = 0; t < 4; ++t) {
    auto* tool = new PictureBox(this);
    tool->SetBoxFont(Font13());
    tool->resize(kToolW[t], 16);
    tool->hide();
    m_tools[t] = tool;
    connect(tool, &PictureBox::MouseMove, this,
            [this, t](int, int, double x, double) { ToolMouseMove(t, x); });
    connect(tool, &PictureBox::MouseDown, this,
            [this, t](int button, int, double x, double) { ToolMouseDown(t, button, x); });
    // A tool that the pointer leaves straight for its neighbour gets no further move to cool it.
    connect(tool, &PictureBox::MouseLeave, this, [this, t] {
      if (m_toolRow >= 0) DrawTool(t, -1);
    });
  }

  m_queueMark = new PictureBox(this);
  m_queueMark->SetBoxFont(Font13());
  m_queueMark->hide();
  connect(m_queueMark, &PictureBox::MouseUp, this, [this](int button, int, double, double) {
    if (button != 1 && button != 2) return;
    ModMenu& menu = Menu();
    menu.MenuCreate();
    menu.MenuAdd(QCoreApplication::translate("frmPlayList", "清除佇列"),
                 List().Queue().empty() ? ModMenu::MF_GRAYED : 0, 1);
    const int choice = menu.MenuShow(this);
    menu.MenuDestroy();
    if (choice == 1) ClearQueue();
  });

  connect(m_list, &clsListViewControl::CustomDraw, this, &frmPlayList::clsListView_CustomDraw);
  connect(m_list, &clsListViewControl::MouseDown, this, &frmPlayList::clsListView_MouseDown);
  connect(m_list, &clsListViewControl::MouseMove, this, &frmPlayList::clsListView_MouseMove);
  connect(m_list, &clsListViewControl::MouseUp, this, &frmPlayList::clsListView_MouseUp);
  connect(m_list, &clsListViewControl::Click, this, &frmPlayList::clsListView_Click);
  connect(m_list, &clsListViewControl::DblClick, this, &frmPlayList::clsListView_DblClick);
  connect(m_list, &clsListViewControl::KeyDown, this, &frmPlayList::clsListView_KeyDown);
  connect(m_list, &clsListViewControl::DragBegin, this, &frmPlayList::clsListView_DragBegin);
  connect(m_list, &clsListViewControl::LostFocus, this, &frmPlayList::clsListView_LostFocus);
  connect(m_list, &clsListViewControl::MouseInside, this, &frmPlayList::clsListView_MouseInside);
  connect(m_list, &clsListViewControl::FilesDropped, this, &frmPlayList::clsListView_FilesDropped);
  connect(m_list, &clsListViewControl::FilteredEvent, this, [this](bool) { PopuLationFinish(); });
  connect(m_list, &clsListViewControl::PostPaint, this, [this] {
    if (!m_drag || m_lineY < 0) return;
    QPainter dc(m_list->viewport());
    ModTheme::DrawThickLine(dc, 2, m_lineY, m_list->ColumnsWidth() - 3, 0x444444);
  });
  connect(pnl_sort, &PictureBox::MouseUp, this, &frmPlayList::pnl_sort_MouseUp);
  connect(pnl_sort, &PictureBox::DblClick, this, [this] { m_sortDblClick = true; });
  connect(pnl_sort, &PictureBox::Resize, this, &frmPlayList::DrawSortHeader);
}

frmPlayList::~frmPlayList() {
  // The children outlive this part of the page (the base class deletes them), and a list losing
  // the focus as it goes would still call into a page whose members are already gone.
  m_list->disconnect(this);
  pnl_sort->disconnect(this);
  for (PictureBox* t : m_tools) t->disconnect(this);
  List().SetControl(nullptr);
}

int frmPlayList::SortHeaderHeight() const { return ModTheme::TwipsToPixels(kSortHeaderTwips, logicalDpiY()); }

std::unique_lock<std::mutex> frmPlayList::LockRecords() const {
  return m_strip ? std::unique_lock(m_strip->Records()) : std::unique_lock<std::mutex>();
}

PictureBox* frmPlayList::Tool(int i) const { return i >= 0 && i < 4 ? m_tools[i] : nullptr; }

// ---------------------------------------------------------------- the play-next queue

void frmPlayList::QueueSelection() {
  const int head = List().indexOfFollowing();
  bool added = false;
  for (int r = m_list->GetNextSelected(-1); r != -1; r = m_list->GetNextSelected(r)) {
    const std::size_t before = List().Queue().size();
    List().QueueAdd(List().keyByIndex(r));
    added = added || List().Queue().size() != before;
  }
  if (!added) return;
  if (List().indexOfFollowing() != head) AddItemNext(true);
  QueueChanged();
}

void frmPlayList::ClearQueue() {
  if (List().Queue().empty()) return;
  List().QueueClear();
  AddItemNext(true);  // the play mode's own next song again
  QueueChanged();
}

void frmPlayList::QueueChanged() {
  DrawQueueMark();
  m_list->viewport()->update();  // every queued row's place may have moved
  if (IMainWindow* w = MainWindow()) w->QueueChanged();
}

void frmPlayList::DrawQueueMark() {
  const int count = int(List().Queue().size());
  if (count == 0 && !m_drag) {
    m_queueMark->hide();
    return;
  }
  constexpr int kMarkW = 64;
  const int h = std::max(1, pnl_sort->height() - 2);
  m_queueMark->setGeometry(std::max(0, width() - kMarkW - 2), 1, kMarkW, h);
  m_queueMark->SetBackColor(m_queueHot ? 0x333333 : 0x2A2722);
  m_queueMark->Cls();
  QPainter& dc = m_queueMark->Dc();
  dc.setPen(BgrColour(m_queueHot ? 0x30FF : 0x4A79FF));
  ModTheme::DrawTextInBox(dc, QCoreApplication::translate("frmPlayList", "佇列 %1").arg(count), 0, 0, kMarkW,
                          h, TextFlags::Center | TextFlags::VCenter | TextFlags::SingleLine);
  const QColor frame = BgrColour(m_queueHot ? 0x777777 : 0x555555);
  ModTheme::LineTo(dc, 0, 0, kMarkW, 0, frame);
  ModTheme::LineTo(dc, 0, h - 1, kMarkW, h - 1, frame);
  ModTheme::LineTo(dc, 0, 0, 0, h, frame);
  ModTheme::LineTo(dc, kMarkW - 1, 0, kMarkW - 1, h, frame);
  m_queueMark->show();
  m_queueMark->raise();
  m_queueMark->Refresh();
}

bool frmPlayList::OverQueueMark(int x, int y) const {
  if (!m_queueMark->isVisible()) return false;
  const QPoint p = m_queueMark->mapFromGlobal(m_list->viewport()->mapToGlobal(QPoint(x, y)));
  return m_queueMark->rect().contains(p);
}

// ---------------------------------------------------------------- play sequencing

int frmPlayList::NextFollowing() const {
  const int n = m_core.List.ListCount();
  // The order is only drawn while shuffle is on: rows that came or went under another mode (or a
  // page never filled in shuffle mode) would leave it empty, short or pointing past the end, and
  // shuffle would then repeat one song, skip rows or stop.
  if (LoopIndex(MainWindow()) == PlayMode::Shuffle && static_cast<int>(m_shuffle.size()) != n)
    m_shuffle = ModPlaySequence::ShuffledOrder(n);
  return ModPlaySequence::NextFollowing(n, m_core.List.IndexOfPlaying(), LoopIndex(MainWindow()), m_shuffle);
}

void frmPlayList::nLoopSong(bool goBack) {
  const int n = List().ListCount();
  if (n <= 0) return;
  int p;
  const size_t queuedBefore = List().Queue().size();
  if (goBack && LoopIndex(MainWindow()) != PlayMode::Shuffle) {
    p = List().IndexOfPlaying();
    ModPlaySequence::WrapIndex(p, n - 1, true);
  } else {
    p = List().TakeFollowing();
  }
  List().StartByIndex(p);  // going back onto a queued song plays its turn as well
  const bool queued = List().Queue().size() != queuedBefore;
  List().followingByIndex(NextFollowing());
  if (queued) QueueChanged();
  nPlaySoung();
}

void frmPlayList::PlayRow(int row) {
  // A queued song played by hand has had its turn.
  const bool queued = List().StartByIndex(row);
  List().followingByIndex(NextFollowing());
  if (queued) QueueChanged();
  nPlaySoung();
}

namespace {

// What the user is told about a file that did not open as a song.
QString UnplayableText(const QString& file) {
  const QFileInfo info(file);
  return info.size() == 0 ? QCoreApplication::translate("frmPlayList", "空的檔案，無法播放")
                          : QCoreApplication::translate("frmPlayList", "無法解碼，不是可播放的歌曲");
}

}  // namespace

// A file that does not open is passed over for the next song in the play mode's order, at most
// once round the list: a list of nothing but such files ends stopped, saying why.
void frmPlayList::nPlaySoung() {
  QStringList skipped;
  const int n = List().ListCount();
  for (int tries = 0;; ++tries) {
    ItemPtr e = List().PlayingItem();
    if (!e) return;
    const int index = List().IndexOfPlaying();
    m_list->RedrawItem(index);
    m_list->EnsureVisible(index);
    if (!ModFileFind::FileExists(e->File)) {
      if (tries == 0) return;  // the previous song plays on
      // Once a file has failed the song before is gone: a missing one is passed over as well.
      m_unplayable.insert(e->File, QCoreApplication::translate("frmPlayList", "找不到檔案"));
    } else if (StartPlayingEntry()) {
      if (ModTextMove* caption = TextMove(MainWindow()))
        for (const QString& line : skipped) caption->AddCaption(line, -1);
      return;
    } else {
      m_unplayable.insert(e->File, UnplayableText(e->File));
    }
    m_list->RedrawItem(index);
    skipped << QCoreApplication::translate("frmPlayList", "略過 > %1：%2")
                   .arg(RawName::Shown(ModFileFind::FileNameOf(e->File)), m_unplayable.value(e->File));
    if (tries + 1 >= n) break;
    const std::size_t queued = List().Queue().size();
    List().StartByIndex(List().TakeFollowing());
    List().followingByIndex(NextFollowing());
    if (List().Queue().size() != queued) QueueChanged();
  }
  if (IMainWindow* w = MainWindow()) w->ShowIdle();
  if (ModTextMove* caption = TextMove(MainWindow())) {
    caption->ResetCaptions();
    caption->ClearCaptions();
    for (const QString& line : skipped) caption->AddCaption(line, -1);
  }
}

bool frmPlayList::StartPlayingEntry() {
  ItemPtr e = List().PlayingItem();
  IMainWindow* w = MainWindow();
  if (w) w->HideAlbumArt();
  // Only a CUE track is a section of its file.
  if (!w) return false;  // the player's audio comes with its window
  // Before the stream starts: the lyrics it loads belong to a CUE track or to a whole file.
  w->SetPlayingCue(e->Cue);
  ModBass::PlayFile(w->audio(), e->File, e->Cue ? std::uint64_t(e->Offset) : 0,
                    e->Cue ? std::uint64_t(e->Length) : 0);
  if (w->audio().CurrentStream == 0) return false;
  if (m_unplayable.remove(e->File)) m_list->RedrawItem(List().IndexOfPlaying());
  if (!e->Cue) {
    const clsItem read =
        ModSongInfo::ReadSongInfo(w->audio().Library(), w->audio().CurrentStream, e->File, TagCaseNow());
    const auto lock = LockRecords();
    e->SongInfo(read);
    e->Tag = true;
  }
  if (w && !w->LyricsLoaded()) w->ShowAlbumArt(e->File);
  if (w) w->SetNowPlaying(*e);
  const QString full = e->FullTitle;
  if (ModTextMove* caption = TextMove(MainWindow())) {
    caption->ResetCaptions();
    caption->ClearCaptions();
    caption->AddCaption(QCoreApplication::translate("frmPlayList", "播放 > %1").arg(full), -1);
  }
  AddItemNext(true);
  if (!w) return true;
  if (w->settings().MSN == 1) w->SendNowPlaying(full);
  w->StartPlaybackTimers();
  w->EnableSeekBar(w->settings().Vis != 0);
  w->ShowPauseButton();
  w->DrawSongInfo();
  w->SetWindowTitle(full);
  w->SetIconTip(AppTitleText() + QStringLiteral("\r\n") + full);
  return true;
}

void frmPlayList::AddItemNext(bool nRemove) {
  if (!StreamActive(MainWindow())) return;
  IMainWindow* w = MainWindow();
  ModTextMove* caption = TextMove(w);
  if (nRemove && caption) caption->RemoveCaption(1);
  ItemPtr e = List().ArrItem(List().indexOfFollowing());
  if (!e) return;
  if (!e->Cue) {
    const AudioLibrary::Handle h = ModBass::OpenStream(w->audio().Library(), e->File);
    if (h != 0) {
      const clsItem read = ModSongInfo::ReadSongInfo(w->audio().Library(), h, e->File, TagCaseNow());
      w->audio().Library().StreamFree(h);
      const auto lock = LockRecords();
      e->SongInfo(read);
      e->Tag = true;
    }
  }
  if (caption)
    caption->AddCaption(QCoreApplication::translate("frmPlayList", "下一首 > %1").arg(e->FullTitle), -1);
}

void frmPlayList::PopuLationStart() { m_core.PopuLationStart(); }
void frmPlayList::PopuLationFinish() { m_core.PopuLationFinish(); }

void frmPlayList::SortByColumn(int column) {
  bool ascending;
  if (m_list->SortOrder() == 1) {
    ascending = true;
    m_list->SetSortOrder(0);
  } else {
    ascending = false;
    m_list->SetSortOrder(1);
  }
  const int last = List().ListCount() - 1;
  switch (column) {
    case 0:
      List().QSort1(0, last, ascending);
      break;
    case 1:
      List().QSort2(0, last, ascending);
      break;
    case 2:
      List().QSort3(0, last, ascending);
      break;
    case 3:
      List().QSort4(0, last, ascending);
      break;
  }
  if (LoopIndex(MainWindow()) == PlayMode::Shuffle)
    m_shuffle = ModPlaySequence::ShuffledOrder(List().ListCount());
  List().followingByIndex(NextFollowing());
  AddItemNext(true);
  m_list->viewport()->update();
  m_list->EnsureVisible(List().IndexOfPlaying());
}

// ---------------------------------------------------------------- layout and header

void frmPlayList::resizeEvent(QResizeEvent*) {
  m_list->Block(true);
  // The header's 255 twips at this screen's resolution (the page may have moved to another).
  pnl_sort->resize(pnl_sort->width(), SortHeaderHeight());
  m_list->Move(0, pnl_sort->height(), width() + 5, std::max(1, height() - pnl_sort->height()));
  if (width() != m_laidOutWidth) {
    // The room kept for the vertical scroll bar: its own width, 21 pixels at 120 dpi, 17 at 96.
    const int s = m_list->VerticalBarWidth();
    const float u = static_cast<float>(width() - 65 - s - 4) / 7.0f;
    m_list->SetColumnWidth(0, static_cast<int>(std::nearbyint(2.5f * u)));
    m_list->SetColumnWidth(1, static_cast<int>(std::nearbyint(2.0f * u)));
    m_list->SetColumnWidth(2, static_cast<int>(std::nearbyint(2.5f * u)));
    m_list->SetColumnWidth(3, 72);
    m_laidOutWidth = static_cast<float>(width());
  }
  m_list->Block(false);
  pnl_sort->setGeometry(0, 0, width(), pnl_sort->height());
  DrawSortHeader();
  DrawQueueMark();
}

void frmPlayList::DrawSortHeader() {
  PictureBox& h = *pnl_sort;
  h.Cls();
  const int SW = h.ScaleWidth(), SH = h.ScaleHeight();
  int x = 1;
  for (int i = 0; i < 4; ++i) {
    const int w = m_list->ColumnWidth(i);
    if (w <= 0) continue;
    h.Line(x - 1, 0, x - 1, SH, 0x7F7F7F);
    h.Line(SW - 1, 0, SW - 1, SH, 0x7F7F7F);
    h.Line(0, 0, SW, 0, 0x7F7F7F);
    h.Line(0, SH - 1, SW, SH - 1, 0x7F7F7F);
    h.DrawText(m_list->ColumnText(i), x + 4, 1, w, SH,
               (i == 3 ? TextFlags::Center : TextFlags::Left) | TextFlags::VCenter | TextFlags::SingleLine |
                   TextFlags::EndEllipsis);
    x += w;
  }
  h.Refresh();
}

int frmPlayList::ColumnAtX(int x) const {
  int a = 1;
  for (int i = 0; i < 4; ++i) {
    a += m_list->ColumnWidth(i);
    if (x < a) return i;
  }
  return 0;
}

void frmPlayList::pnl_sort_MouseUp(int Button, int, double x, double) {
  // The release that ends a double click: its first click has sorted already, and a second sort
  // would only turn the order back.
  if (Button == 1 && std::exchange(m_sortDblClick, false)) return;
  if (Button == 1) SortByColumn(ColumnAtX(static_cast<int>(std::nearbyint(x))));
}

// ---------------------------------------------------------------- transfers, search, adding

void frmPlayList::Filter(const QString& search, bool pRefresh) { List().P_Filter(search, pRefresh); }

void frmPlayList::SendSelectedTo(frmPlayList* lst, bool copy) {
  if (m_list->SelCount() == 0) return;
  if (lst && (lst == this || lst->Id() == Id())) return;
  if (lst) {
    lst->PopuLationStart();
    if (!lst->List().P_Filtered().isEmpty()) lst->Filter(QString(), false);
  }
  const int playing = List().IndexOfPlaying();
  if (!copy) PopuLationStart();
  const std::vector<int> s = m_list->GetSelectedItems();
  // Entries a full target refuses stay here rather than vanish, and so does the playing mark of
  // one of them.
  std::vector<char> taken(s.size(), 1);
  if (lst)
    for (size_t k = 0; k < s.size(); ++k) taken[k] = lst->List().ArrAdd(List().ArrItem(s[k]), -1);
  if (!copy) {
    for (size_t k = 0; k < s.size(); ++k)
      if (s[k] == playing && taken[k]) List().SetPlaying(-1);  // it plays on, no longer marked here
    for (size_t k = s.size(); k-- > 0;)
      if (taken[k]) List().ArrRemove(s[k]);
  }
  if (!copy) PopuLationFinish();
  if (lst) lst->PopuLationFinish();
}

void frmPlayList::AddMediaFiles() {
  Settings unsaved;  // a page without a main window: the pickers open where they open by themselves
  Settings& settings = MainWindow() ? MainWindow()->settings() : unsaved;
  const DialogSeams none;
  const DialogSeams& seams = MainWindow() ? MainWindow()->dialogs() : none;
  m_core.AddMediaFiles(ModDialogs::ShowOpenDialog(
      seams, settings, this, QCoreApplication::translate("frmPlayList", "加入檔案 ...")));
}

void frmPlayList::AddMediaFolder() {
  Settings unsaved;
  Settings& settings = MainWindow() ? MainWindow()->settings() : unsaved;
  const DialogSeams none;
  const DialogSeams& seams = MainWindow() ? MainWindow()->dialogs() : none;
  const QString folder = ModDialogs::BrowseForFolder(seams, settings, this);
  if (!folder.isEmpty()) m_core.AddMediaFolder(folder);
}

void frmPlayList::clsListView_FilesDropped(const QStringList& paths, int, int) { m_core.FilesDropped(paths); }

// ---------------------------------------------------------------- rows

std::uint32_t frmPlayList::RowTextColour(int row, bool secondLine) const {
  if (m_list->Selected(row)) return 0xD68200;
  if (row == m_core.List.IndexOfPlaying()) return 0x30FF;
  if (row == m_core.List.indexOfFollowing() || m_core.List.QueuePlace(row) > 0) return 0x4A79FF;
  return secondLine ? 0x666666 : 0xBBBBBB;
}

ModSongInfo::TagCase frmPlayList::TagCaseNow() const {
  IMainWindow* w = MainWindow();
  return w ? ModSongInfo::TagCaseFor(w->settings().KeepTagCase) : ModSongInfo::TagCase::AsTagged;
}

QString frmPlayList::RatingText(int n) {
  static const char* const texts[] = {"。。。。。", "☆。。。。", "☆☆。。。", "☆☆☆。。", "☆☆☆☆。", "☆☆☆☆☆"};
  return n >= 0 && n <= 5 ? QString::fromUtf8(texts[n]) : QString();
}

int frmPlayList::RatingAtX(double x) {
  if (x <= 5) return 0;
  if (x >= 6 && x <= 14) return 1;
  if (x >= 15 && x <= 25) return 2;
  if (x >= 26 && x <= 36) return 3;
  if (x >= 37 && x <= 50) return 4;
  if (x >= 51) return 5;
  return 0;
}

QString frmPlayList::RowAccessName(int row) {
  ItemPtr e = List().ArrItem(row);
  if (!e) return QString();
  // A row on the screen has its details as its drawing reads them; the others get theirs from
  // the read-ahead, not from a reader walking ten thousand rows.
  if (!e->Tag && m_list->ItemVisible(row)) {
    const auto details = ModSongInfo::ReadDetails(e->File, TagCaseNow());
    const auto lock = LockRecords();
    ModSongInfo::ApplyDetails(*e, details);
  }
  QStringList parts;
  for (const QString& part :
       {QString(e->Title), QString(e->Artist), QString(e->Album), ModSongInfo::LengthText(*e)})
    if (!part.trimmed().isEmpty()) parts << part.trimmed();
  return parts.join(QStringLiteral(", "));
}

void frmPlayList::clsListView_CustomDraw(ListCustomDraw* cd, int* result) {
  if (cd->stage == ListCustomDraw::PrePaint || cd->stage == ListCustomDraw::ItemPrePaint) {
    *result = ListCustomDraw::NotifyItemDraw;
    return;
  }
  const int i = cd->item, s = cd->subItem;
  if (!m_list->ItemVisible(i)) return;
  const QRect bounds = m_list->GetItemRect(i);
  const int w = cd->rc.width(), h = bounds.height();
  auto mem = ModTheme::CreateMemoryDC(w, h);
  if (!mem) return;
  QPainter& dc = mem->Dc();
  ModTheme::FillRectBlended(dc, 0, 0, w, h, ModTheme::kPanel, i % 2 == 0 ? 255 : 250);
  ItemPtr e = List().ArrItem(i);
  if (e) {
    if (!e->Tag) {
      const auto details = ModSongInfo::ReadDetails(
          e->File, TagCaseNow(), MainWindow() ? MainWindow()->EncodingChoice(e->File) : QString());
      const auto lock = LockRecords();
      ModSongInfo::ApplyDetails(*e, details);
    }
    dc.setFont(Font16());
    dc.setPen(BgrColour(RowTextColour(i, false)));
    switch (s) {
      case 0: {
        const int place = List().QueuePlace(i);
        const QString mark = place > 0 ? QStringLiteral("[%1] ").arg(place) : QString();
        ModTheme::DrawTextInBox(dc, QString::number(i + 1) + QStringLiteral(" :: ") + mark + e->Title, 5, -9,
                                w - 5, h, 0);
        break;
      }
      case 1:
        ModTheme::DrawTextInBox(dc, e->Artist, 5, -9, w - 5, h, 0);
        break;
      case 2:
        ModTheme::DrawTextInBox(dc, e->Album, 5, -9, w - 5, h, 0);
        break;
    }
    dc.setFont(Font13());
    dc.setPen(BgrColour(RowTextColour(i, true)));
    switch (s) {
      case 0: {
        const QString why = m_unplayable.value(e->File);
        ModTheme::DrawTextInBox(dc,
                                why.isEmpty()
                                    ? ModSongInfo::DetailsLine(*e)
                                    : QCoreApplication::translate("frmPlayList", "略過：%1").arg(why),
                                10, 9, w - 5, h, 0);
        break;
      }
      case 1:
        ModTheme::DrawTextInBox(dc, e->Genre, 5, 9, w, h, 0);
        break;
      case 2:
        ModTheme::DrawTextInBox(dc, e->Year, 5, 9, w, h, 0);
        break;
      case 3:
        ModTheme::DrawTextInBox(dc, ModSongInfo::LengthText(*e), 0, -7, w - 5, h, TextFlags::Right);
        ModTheme::DrawTextInBox(dc, RatingText(e->Rating), 0, 9, w - 5, h, TextFlags::Right);
        break;
    }
  }
  mem->Flush();
  cd->dc->drawImage(bounds.left() + cd->rc.left(), bounds.top(), mem->Image());
}

// ---------------------------------------------------------------- row tools

void frmPlayList::HideTools() {
  for (PictureBox* t : m_tools) t->hide();
  m_toolRow = -1;
}

void frmPlayList::DrawTool(int t, int hoverX) {
  PictureBox& box = *m_tools[t];
  box.Cls();
  QPainter& dc = box.Dc();
  if (t == kRating) {
    ItemPtr e = List().ArrItem(m_toolRow);
    const int stars = hoverX >= 0 ? RatingAtX(hoverX) : (e ? e->Rating : -1);
    dc.setPen(BgrColour(RowTextColour(m_toolRow, true)));
    ModTheme::DrawTextInBox(dc, RatingText(stars), 0, 0, kToolW[kRating], 16, TextFlags::Center);
  } else {
    const bool hot = hoverX >= kHoverFrom[t] && hoverX <= kHoverTo[t];
    dc.setPen(BgrColour(hot ? 0x30FF : 0xFFFFFF));
    ModTheme::DrawTextInBox(dc, QString::fromLatin1(kToolCaption[t]), 0, 0, box.width(), 16,
                            TextFlags::Center);
    const QColor frame = BgrColour(hot ? ModTheme::kText : ModTheme::kFrame);
    const int W = box.width(), H = box.height();
    ModTheme::LineTo(dc, 0, 0, W, 0, frame);
    ModTheme::LineTo(dc, 0, H - 1, W, H - 1, frame);
    ModTheme::LineTo(dc, 0, 0, 0, H, frame);
    ModTheme::LineTo(dc, W - 1, 0, W - 1, H, frame);
  }
  box.Refresh();
}

void frmPlayList::PlaceTools(int r) {
  if (r < 0) {
    HideTools();
    return;
  }
  const QRect b = m_list->GetItemRect(r);
  const int top = b.top(), bottom = b.top() + b.height(), right = b.left() + b.width();
  if (!(bottom < m_list->Height() && top - 1 > 0)) {
    HideTools();
    return;
  }
  m_toolRow = r;
  const int wr = kToolW[kRating], ww = kToolW[kWeb], wf = kToolW[kFolder], wn = kToolW[kNext];
  m_tools[kRating]->setGeometry(right - wr - 2, bottom - 1, wr, 16);
  m_tools[kWeb]->setGeometry(right - wr - ww - 3, bottom - 2, ww, 16);
  m_tools[kFolder]->setGeometry(right - wr - ww - wf - 4, bottom - 2, wf, 16);
  m_tools[kNext]->setGeometry(right - wr - ww - wf - wn - 5, bottom - 2, wn, 16);
  for (int t = 0; t < 4; ++t) {
    m_tools[t]->SetBackColor(r % 2 == 0 ? ModTheme::kPanel : 0x2E2B26);
    m_tools[t]->show();
    m_tools[t]->raise();
    DrawTool(t, -1);
  }
}

int frmPlayList::ToolRow(int t) const {
  const QPoint p = m_list->viewport()->mapFrom(this, m_tools[t]->pos());
  return m_list->HitTest(0, p.y() + 1);
}

void frmPlayList::ToolMouseMove(int t, double x) {
  m_toolRow = ToolRow(t);
  DrawTool(t, static_cast<int>(std::floor(x)));
}

void frmPlayList::ToolMouseDown(int t, int button, double x) {
  if (button != 1) return;
  const int row = ToolRow(t);
  if (row == -1) return;
  ItemPtr e = List().ArrItem(row);
  switch (t) {
    case kRating:
      if (e) {
        const auto lock = LockRecords();
        e->Rating = static_cast<std::int16_t>(RatingAtX(x));
      }
      m_list->RedrawItem(row);
      break;
    case kNext:
      // The song the user picks to play next goes before everything queued.
      List().QueueFirst(List().keyByIndex(row));
      AddItemNext(true);
      QueueChanged();
      break;
    case kFolder:
      if (e && ModFileFind::FileExists(e->File)) ModDesktop::ShowFile(e->File);
      break;
    case kWeb: {
      if (!e) return;
      ModMenu& menu = Menu();
      menu.MenuCreate();
      menu.MenuAdd(QStringLiteral("Google"), 0, 1);
      menu.MenuAdd(QStringLiteral("YouTube"), 0, 2);
      const int choice = menu.MenuShow(this);
      menu.MenuDestroy();
      const QString q = UrlEncode(WebSearchText(*e));
      if (choice == 1)
        ModDesktop::OpenUrl(QUrl(QStringLiteral("https://www.google.com/search?q=") + q, QUrl::StrictMode));
      else if (choice == 2)
        ModDesktop::OpenUrl(
            QUrl(QStringLiteral("https://www.youtube.com/results?search_query=") + q, QUrl::StrictMode));
      break;
    }
  }
}

QString frmPlayList::WebSearchText(const clsItem& e) {
  QString s = e.Artist;
  if (!e.Album.isEmpty()) s += QStringLiteral(" [") + e.Album + QStringLiteral("] ");
  return s + e.Title;
}

QString frmPlayList::UrlEncode(const QString& text) {
  static const char hex[] = "0123456789ABCDEF";
  const QByteArray bytes = text.toUtf8();
  QString out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    out += QLatin1Char('%');
    out += QLatin1Char(hex[c >> 4]);
    out += QLatin1Char(hex[c & 15]);
  }
  return out;
}

void frmPlayList::clsListView_MouseInside(bool Enter) {
  if (Enter) return;
  for (PictureBox* t : m_tools)
    if (t->isVisible() && t->rect().contains(t->mapFromGlobal(QCursor::pos()))) return;
  HideTools();
}

// ---------------------------------------------------------------- list mouse and keys

void frmPlayList::clsListView_MouseDown(int, int, int, int) { HideTools(); }

void frmPlayList::clsListView_Click(int, int Button) {
  if (Button == 2) ShowRowMenu(false);
}

int frmPlayList::SelectionRow() const {
  const int focus = m_list->GetFocusedItem();
  return m_list->Selected(focus) ? focus : m_list->GetNextSelected(-1);
}

void frmPlayList::ShowRowMenu(bool fromKeyboard) {
  ModMenu& menu = Menu();
  menu.MenuCreate();
  menu.MenuAdd(QCoreApplication::translate("frmPlayList", "移動至播放"), 0, MenuCommand::ShowPlaying);
  menu.MenuAdd(QCoreApplication::translate("frmPlayList", "移動至預約"), 0, MenuCommand::ShowFollowing);
  menu.MenuAdd(QCoreApplication::translate("frmPlayList", "加入佇列"),
               SelectionRow() >= 0 ? 0 : ModMenu::MF_GRAYED, MenuCommand::AddToQueue,
               QKeySequence(Qt::CTRL | Qt::Key_Q));
  menu.MenuAdd(QCoreApplication::translate("frmPlayList", "清除佇列"),
               List().Queue().empty() ? ModMenu::MF_GRAYED : 0, MenuCommand::ClearQueue);
  menu.MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  const std::vector<int> rows = m_list->GetSelectedItems();
  // With no row selected, the whole list is measured.
  menu.MenuAdd(QCoreApplication::translate("frmPlayList", "測量音量"),
               List().ListCount() > 0 ? 0 : ModMenu::MF_GRAYED, MenuCommand::MeasureLoudness);
  menu.MenuAdd(QCoreApplication::translate("frmPlayList", "編輯標籤"), rows.empty() ? ModMenu::MF_GRAYED : 0,
               MenuCommand::EditTags);
  const ItemPtr selected = SelectionRow() >= 0 ? List().ArrItem(SelectionRow()) : nullptr;
  if (selected && !selected->Http) {
    menu.MenuAddSubmenu(QCoreApplication::translate("frmPlayList", "以其他編碼重新讀取"));
    const QString chosen = MainWindow() ? MainWindow()->EncodingChoice(selected->File) : QString();
    int checked = 0;
    for (size_t i = 0; i < std::size(kLegacyEncodings); ++i) {
      const QString name = LegacyEncodings::Name(kLegacyEncodings[i]);
      menu.MenuAddToSubmenu(name, 0, MenuCommand::RereadFirst + int(i));
      if (name == chosen) checked = int(i) + 1;
    }
    menu.MenuCheckRadio(0, int(std::size(kLegacyEncodings)) - 1, checked, 1);
  }
  QPoint at = QCursor::pos();
  if (fromKeyboard) {
    // From the keyboard the pointer may be anywhere: the menu opens at the selection.
    const int row = SelectionRow();
    m_list->EnsureVisible(row);
    const QRect r = m_list->GetItemRect(row);
    constexpr int inset = 20;
    at = m_list->viewport()->mapToGlobal(r.isEmpty() ? QPoint(inset, inset) : QPoint(inset, r.bottom()));
  }
  const int choice = menu.MenuShowAt(this, at);
  if (choice == MenuCommand::ShowPlaying) m_list->EnsureVisible(List().IndexOfPlaying());
  if (choice == MenuCommand::ShowFollowing) m_list->EnsureVisible(List().indexOfFollowing());
  menu.MenuDestroy();
  if (choice == MenuCommand::AddToQueue) QueueSelection();
  if (choice == MenuCommand::ClearQueue) ClearQueue();
  if ((choice == MenuCommand::MeasureLoudness || choice == MenuCommand::EditTags) && MainWindow()) {
    std::vector<ItemPtr> songs;
    if (rows.empty() && choice == MenuCommand::MeasureLoudness)
      for (int r = 0; r < List().ListCount(); ++r) songs.push_back(List().ArrItem(r));
    for (int r : rows) songs.push_back(List().ArrItem(r));
    if (choice == MenuCommand::MeasureLoudness)
      MainWindow()->MeasureLoudness(songs);
    else
      MainWindow()->EditTags(songs);
  }
  if (selected && choice >= MenuCommand::RereadFirst &&
      choice < MenuCommand::RereadFirst + int(std::size(kLegacyEncodings)))
    RereadAs(selected, kLegacyEncodings[choice - MenuCommand::RereadFirst]);
}

void frmPlayList::RereadAs(const ItemPtr& item, LegacyEncoding encoding) {
  const QString name = LegacyEncodings::Name(encoding);
  if (IMainWindow* main = MainWindow()) main->ChooseEncoding(item->File, name);
  // A CUE track's texts come from its sheet; only a song's own tags are read again.
  if (!item->Cue) {
    const auto details = ModSongInfo::ReadDetails(item->File, TagCaseNow(), name);
    const auto lock = LockRecords();
    ModSongInfo::ApplyDetails(*item, details);
  }
  m_list->viewport()->update();
}

void frmPlayList::clsListView_DblClick(int iItem, int Button) {
  if (Button != 2) PlayRow(iItem);
}

void frmPlayList::clsListView_KeyDown(int KeyCode, int Shift) {
  switch (KeyCode) {
    case 0x2E:
      if (Shift == 1 || Id() == -1) {
        SendSelectedTo(nullptr);
        break;
      }
      // Delete without Shift can be taken back with Ctrl+Z.
      {
        const bool remembered = m_core.RememberRemoval(m_list->GetSelectedItems());
        if (frmPlayList* hidden = m_strip ? m_strip->GetOne(-1) : nullptr)
          SendSelectedTo(hidden, false);
        else
          SendSelectedTo(nullptr);
        if (remembered) m_core.ForgetRefused();
      }
      break;
    case 0x5A:
      if (Shift == 2) UndoRemoval();
      break;
    case 0x51:
      if (Shift == 2) QueueSelection();
      break;
    case 0x41:
      m_list->SetSelectList(true);
      break;
    case 0x4E:
      m_list->SetSelectList(false);
      break;
    case 0x0D:
      if (SelectionRow() >= 0) PlayRow(SelectionRow());
      break;
    case 0x5D:  // the Menu key
      ShowRowMenu(true);
      break;
    case 0x79:  // F10
      if (Shift == 1) ShowRowMenu(true);
      break;
  }
}

void frmPlayList::UndoRemoval() {
  frmPlayList* hidden = m_strip ? m_strip->GetOne(-1) : nullptr;
  const std::vector<int> rows = m_core.UndoRemoval(hidden ? &hidden->Core() : nullptr);
  if (rows.empty()) return;
  // The songs that came back are the selection, as they were when they left.
  m_list->SetRowSelection(-1);
  for (int r : rows) m_list->SetRowSelection(r);
  m_list->EnsureVisible(rows.front());
  m_list->viewport()->update();
}

// ---------------------------------------------------------------- dragging rows

void frmPlayList::SetDragState(bool s) {
  m_drag = s;
  m_queueHot = false;
  DrawQueueMark();
  m_list->BlockKey(s);
  if (s)
    setCursor(Qt::SizeAllCursor), m_list->viewport()->setCursor(Qt::SizeAllCursor);
  else
    unsetCursor(), m_list->viewport()->unsetCursor();
}

void frmPlayList::clsListView_DragBegin(int, int, int) {
  m_dropTab = -1;  // a release before any move reorders within the list
  m_lineY = -1;
  SetDragState(true);
}

void frmPlayList::clsListView_LostFocus() {
  if (m_drag) {
    SetDragState(false);
    m_lineY = -1;
    m_list->viewport()->update();
  }
}

void frmPlayList::clsListView_MouseMove(int x, int y, int) {
  if (!m_drag) {
    PlaceTools(y < 0 ? 0 : y > m_list->Bottom() ? -1 : m_list->HitTest(0, y));
    return;
  }
  if (const bool hot = OverQueueMark(x, y); hot != m_queueHot) {
    m_queueHot = hot;
    DrawQueueMark();
  }
  if (m_queueHot) return;
  PictureBox* strip = m_strip ? m_strip->container() : nullptr;
  if (strip && m_strip->Count() > 0) {
    const QPoint p = strip->mapFromGlobal(m_list->viewport()->mapToGlobal(QPoint(x, y)));
    if (strip->rect().contains(p)) {
      const double per = static_cast<double>(strip->width()) / m_strip->Count();
      const int divisor = static_cast<int>(std::nearbyint(per));
      int tab = divisor > 0 ? p.x() / divisor : m_strip->hBound();
      if (tab > m_strip->hBound()) tab = m_strip->hBound();  // the strip's remainder: last tab
      m_dropTab = tab;
      m_strip->draw(false, m_dropTab, false);
      return;
    }
  }
  if (m_dropTab != -1) {
    m_dropTab = -1;
    if (m_strip) m_strip->draw(false, -1, false);
  }
  if (y < 0 && m_list->TopItem() > 0)
    m_list->EnsureVisible(m_list->TopItem() - 1);
  else if (y > m_list->Bottom() && m_list->BottomItem() < m_list->ListCount())
    m_list->EnsureVisible(m_list->BottomItem() + 1);
  const int t = y < 0 ? 0 : y > m_list->Bottom() ? -1 : m_list->HitTest(0, y);
  const QRect r = m_list->GetItemRect(t);
  const int b = r.isEmpty() ? 0 : r.top() + r.height();
  const int line = b != 0 ? b - 1 : -1;
  if (line != m_lineY) {
    m_lineY = line;
    m_list->viewport()->update();
  }
}

void frmPlayList::clsListView_MouseUp(int, int x, int y, int Shift) {
  if (!m_drag) return;
  const bool toQueue = OverQueueMark(x, y);
  SetDragState(false);
  if (toQueue) {
    m_lineY = -1;
    m_list->viewport()->update();
    QueueSelection();
    return;
  }
  m_lineY = -1;
  m_list->viewport()->update();
  if (m_dropTab != -1) {
    frmPlayList* target = m_strip ? m_strip->GetOne(m_dropTab) : nullptr;
    if (target) SendSelectedTo(target, (Shift & 2) != 0);
    if (m_strip) m_strip->draw(false, -1, false);
    return;
  }
  if (m_list->SelCount() == 0) return;
  int t = y < 0 ? 0 : y > m_list->Bottom() ? -1 : m_list->HitTest(0, y);
  if (t == -1) t = m_list->ListCount() - 1;
  if (t < 0 || m_list->Selected(t)) return;
  std::vector<int> keys;
  for (int r = m_list->GetNextSelected(-1); r != -1; r = m_list->GetNextSelected(r))
    keys.push_back(List().keyByIndex(r));
  if (keys.empty()) return;
  const bool down = List().indexByKey(keys.front()) < t;
  int k = List().keyByIndex(t);
  for (int c : keys) {
    List().Sort(c, k);
    if (down) k = c;
  }
  m_list->SetRowSelection(-1);
  for (int c : keys) m_list->SetRowSelection(List().indexByKey(c));
  m_list->viewport()->update();
}
