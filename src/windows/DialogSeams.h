#pragma once
// Stand-ins for the main window's modal dialogs: the message boxes, the save dialog and the two
// pickers of the add commands. What a stand-in returns is taken as the user's answer; an empty
// one leaves the toolkit's own dialog. The main window keeps one (all empty in the player), and
// the pages reach it through IMainWindow; tests fill in the window's, or a fake window's.

#include <QString>
#include <QStringList>
#include <functional>

struct DialogSeams {
  // Text and whether it is a question → the answer (true = Yes).
  std::function<bool(const QString& text, bool question)> MessageHook;
  // Filter, title, cleaned name → the chosen path ("" = dismissed).
  std::function<QString(const QString& filter, const QString& title, const QString& name)> SaveHook;
  // The start folder and the filter list → the files chosen (FolderPath follows them).
  std::function<QStringList(const QString& start, const QString& filter)> FilesHook;
  // The start folder → the folder chosen.
  std::function<QString(const QString& start)> FolderHook;
};
