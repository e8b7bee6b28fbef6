#pragma once
// One playlist page: the sort header, the list of rows drawn in the dark theme, the four row
// tools, the keys and menu of the list, transfers to other pages, dragging rows, and the play
// sequencing of the page (what plays next, starting a song).

#include <QHash>
#include <QWidget>
#include <mutex>
#include <vector>

#include "controls/ModMenu.h"
#include "platform/LegacyEncoding.h"
#include "storage/PlaylistPage.h"

namespace ModSongInfo {
enum class TagCase;
}  // namespace ModSongInfo

class PictureBox;
class clsListViewControl;
class IMainWindow;
class clsPlayList;
struct ListCustomDraw;

class frmPlayList : public QWidget {
  Q_OBJECT

 public:
  // `strip` is the tab strip that owns the page (may be null for a page on its own).
  explicit frmPlayList(clsPlayList* strip, QWidget* parent = nullptr);
  ~frmPlayList() override;

  // The main window the page plays for: the one set here, else its strip's; null for none (then
  // nothing of the window's display changes, no message box is shown).
  IMainWindow* MainWindow() const;
  void SetMainWindow(IMainWindow* main) { m_main = main; }

  PlaylistPage& Core() { return m_core; }
  const PlaylistPage& Core() const { return m_core; }
  clsListView& List() { return m_core.List; }
  clsListViewControl* ListWindow() const { return m_list; }
  PictureBox* SortHeader() const { return pnl_sort; }
  int SortHeaderHeight() const;   // 255 twips in this screen's pixels
  PictureBox* Tool(int i) const;  // 0 picNext, 1 picFolder, 2 picWeb, 3 picRating
  int Id() const { return m_core.Id; }
  void SetId(int id) { m_core.Id = id; }
  QString Title() const { return m_core.Title; }
  void SetTitle(const QString& t) { m_core.Title = t; }

  // play sequencing
  void nLoopSong(bool goBack = false);
  void nPlaySoung();
  void AddItemNext(bool nRemove);
  void PopuLationStart();
  void PopuLationFinish();
  int NextFollowing() const;
  void SortByColumn(int column);
  const std::vector<int>& ShuffleOrder() const { return m_shuffle; }
  void SetShuffleOrder(std::vector<int> order) { m_shuffle = std::move(order); }
  void PlayRow(int row);  // the double click: playing = row, following computed, started
  // The selected rows join the play-next queue in their order (加入佇列, Ctrl+Q, a drag onto the
  // queue mark); 清除佇列 empties it.
  void QueueSelection();
  void ClearQueue();
  // Over the sort header's right end while the queue holds songs or rows are dragged: the
  // queue's length, a drop target for the dragged rows, and a click for its menu.
  PictureBox* QueueMark() const { return m_queueMark; }
  // Why the file of a row did not play when it was last started; empty once it has played.
  QString UnplayableReason(const QString& file) const { return m_unplayable.value(file); }
  // How the details of the page's songs are read now: as the main window's KeepTagCase asks, the
  // tags' own capitals without a window.
  ModSongInfo::TagCase TagCaseNow() const;

  // layout, transfers, search
  int ColumnAtX(int x) const;
  void Filter(const QString& search, bool pRefresh = false);
  void SendSelectedTo(frmPlayList* lst = nullptr, bool copy = false);
  // Ctrl+Z: the songs of the page's last removal (Delete or clear all) come back to their places.
  void UndoRemoval();
  // The menu of the rows (a right click, the Menu key): at the pointer, or from the keyboard at
  // the selection.
  void ShowRowMenu(bool fromKeyboard);
  // The row Enter plays and the keyboard's menu points at: the focused row when it is selected,
  // else the first selected one; -1 with no selection.
  int SelectionRow() const;
  void AddMediaFiles();   // the file picker, then the files added
  void AddMediaFolder();  // the folder picker, then the folder searched
  void DrawSortHeader();
  bool Dragging() const { return m_drag; }
  int DropTargetTab() const { return m_dropTab; }

  static QString RatingText(int n);
  static int RatingAtX(double x);
  static QString UrlEncode(const QString& text);
  static QString WebSearchText(const clsItem& e);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // list events
  void clsListView_CustomDraw(ListCustomDraw* cd, int* result);
  void clsListView_MouseDown(int Button, int x, int y, int Shift);
  void clsListView_MouseMove(int x, int y, int Shift);
  void clsListView_MouseUp(int Button, int x, int y, int Shift);
  void clsListView_Click(int iItem, int Button);
  void clsListView_DblClick(int iItem, int Button);
  void clsListView_KeyDown(int KeyCode, int Shift);
  void clsListView_DragBegin(int iItem, int iSubItem, int Button);
  void clsListView_LostFocus();
  void clsListView_MouseInside(bool Enter);
  void clsListView_FilesDropped(const QStringList& paths, int x, int y);
  void pnl_sort_MouseUp(int Button, int Shift, double x, double y);

  void SetDragState(bool s);
  // The song's tags read again in `encoding`, which is kept for its file from now on.
  void RereadAs(const ItemPtr& item, LegacyEncoding encoding);
  void HideTools();
  void PlaceTools(int row);
  void DrawTool(int tool, int hoverX);
  int ToolRow(int tool) const;
  void ToolMouseMove(int tool, double x);
  void ToolMouseDown(int tool, int button, double x);
  std::uint32_t RowTextColour(int row, bool secondLine) const;
  // Starts the playing entry; false when its file does not open as a song.
  bool StartPlayingEntry();
  // A row as a screen reader names it: title, artist, album and length.
  QString RowAccessName(int row);
  void QueueChanged();
  void DrawQueueMark();
  // The queue mark under list point (x, y) of a drag.
  bool OverQueueMark(int x, int y) const;
  // The lock of the records of every page while one is changed (none without a strip).
  std::unique_lock<std::mutex> LockRecords() const;
  // The main window's pop-up menus; a page without a main window builds its own.
  ModMenu& Menu();

  PlaylistPage m_core;
  clsPlayList* m_strip;
  IMainWindow* m_main = nullptr;
  clsListViewControl* m_list;
  PictureBox* pnl_sort;
  PictureBox* m_tools[4];
  PictureBox* m_queueMark;
  bool m_queueHot = false;  // dragged rows are over the queue mark
  int m_toolRow = -1;
  // Why a file could not be played, by its path: its row says so in place of its details until
  // it plays.
  QHash<QString, QString> m_unplayable;
  mutable std::vector<int> m_shuffle;  // drawn again when it no longer fits the row count
  bool m_drag = false;
  int m_dropTab = -1;
  int m_lineY = -1;  // the insertion line of a drag, -1 none
  float m_laidOutWidth = 0;
  bool m_sortDblClick = false;  // the header's next left release ends a double click
  ModMenu m_ownMenu;
};
