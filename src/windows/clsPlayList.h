#pragma once
// The tab strip over the playlist pages: one equal-width tab per page, the pages stacked in the
// playlist area with only the active one shown, a hidden page (index -1) collecting deleted
// songs, reordering by dragging a tab, and a limit of 15 pages.

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "controls/FocusMark.h"
#include "controls/ITabStripAccess.h"
#include "controls/PictureBox.h"

class IMainWindow;
class PictureBox;
class QWidget;
class frmPlayList;
class TagReadAhead;

class clsPlayList : public QObject, public ITabStripAccess {
  Q_OBJECT

 public:
  static constexpr int kMaxPages = 15;
  static constexpr const char* kLimitText =
      QT_TRANSLATE_NOOP("clsPlayList", "已超過程式所允許的播放清單限制，建議您整理一下播放清單");

  explicit clsPlayList(QObject* parent = nullptr);
  ~clsPlayList() override;

  // The main window its pages play for (null: none); it outlives the strip.
  IMainWindow* MainWindow() const { return m_main; }
  void SetMainWindow(IMainWindow* main) { m_main = main; }

  void Init(QWidget* container, PictureBox* tabs);
  bool Add(int after = -1);
  bool Create(int after = -1);
  void Delete(int ind);
  void Activate(int ind);
  frmPlayList* GetOne(int ind) const;
  frmPlayList* Active() const { return GetOne(m_activeId); }
  int ActiveID() const { return m_activeId; }
  int Count() const { return static_cast<int>(m_pages.size()); }
  int hBound() const { return Count() - 1; }
  QString Name(int ind) const;
  void SetName(int ind, const QString& str);
  std::vector<frmPlayList*> Tabs() const;
  PictureBox* container() const { return m_tabs; }
  QWidget* PageArea() const { return m_container; }
  void MoveSize(frmPlayList* page);
  void draw(bool pressed, int hotID, bool pointerHot);
  void Sort(int Id, int newID);
  // The tab under horizontal position x of the strip.
  int TabAt(double x) const;
  // The keyboard works on the strip: the active tab carries the theme's focus mark, and Left,
  // Right, Home and End activate the tab beside it or the first or last one.
  bool FocusShown() const;

  // --- ITabStripAccess ---
  int TabCount() const override { return Count(); }
  QString TabName(int tab) const override { return Name(tab); }
  int CurrentTab() const override { return m_activeId; }
  void ChooseTab(int tab) override;
  QRect TabRect(int tab) const override;

  // Held by this thread while it changes a record of a page (details, rating), and by the
  // database save's worker while it reads a run of records.
  std::mutex& Records() { return m_records; }
  // Reads the details of the pages' new songs on worker threads.
  TagReadAhead& ReadAhead() { return *m_readAhead; }

  int ClickID = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void DblClick();
  void MouseDown(int Button);
  void MouseUp(int Button);

 private:
  void ShowPage(int ind);
  void HidePage(int ind);
  bool RemovePage(int ind);
  void ReIndexPages();
  void OnMouseDown(int button, int shift, double x, double y);
  void OnMouseMove(int button, int shift, double x, double y);
  void OnMouseUp(int button, int shift, double x, double y);
  void OnDblClick();
  // A screen reader hears of the tab that is active now, or of a tab's new name.
  void TellReader(QAccessible::Event what, int tab);

  std::vector<QPointer<frmPlayList>> m_pages;
  QPointer<frmPlayList> m_hidden;
  IMainWindow* m_main = nullptr;
  QPointer<QWidget> m_container;
  QPointer<PictureBox> m_tabs;
  QPointer<FocusMark> m_focusMark;
  int m_activeId = -2;
  bool m_dragFlag = false;
  bool m_dblFlag = false;
  std::mutex m_records;
  std::unique_ptr<TagReadAhead> m_readAhead;  // after m_records, which it uses
};
