#pragma once
// A main window that the playlist pages can call without one: it keeps only the messages shown.

#include <QStringList>

#include "app/Settings.h"
#include "audio/AudioSession.h"
#include "controls/ModMenu.h"
#include "controls/ModTextMove.h"
#include "windows/DialogSeams.h"
#include "windows/IMainWindow.h"

struct FakeMainWindow : IMainWindow {
  QStringList messages;
  Settings stored;  // never loaded: changes stay in memory
  Settings& settings() override { return stored; }
  AudioSession session;
  AudioSession& audio() override { return session; }
  DialogSeams seams;
  DialogSeams& dialogs() override { return seams; }
  void HideAlbumArt() override {}
  void SetPlayingCue(bool) override {}
  void ShowIdle() override {}
  void ShowAlbumArt(const QString&) override {}
  void SetNowPlaying(const clsItem&) override {}
  void SendNowPlaying(const QString&) override {}
  void StartPlaybackTimers() override {}
  void EnableSeekBar(bool) override {}
  void ShowPauseButton() override {}
  void DrawSongInfo() override {}
  void SetWindowTitle(const QString&) override {}
  void SetIconTip(const QString&) override {}
  void EmptySearch() override {}
  void ShowInformation(const QString& t) override { messages << t; }
  bool LyricsLoaded() const override { return false; }
  int PopupMenu(QWidget*, const QVector<std::pair<QString, int>>&) override { return 0; }
  ModMenu menus;
  ModMenu& Menu() override { return menus; }
  ModTextMove caption;  // drawn nowhere
  ModTextMove& TextMove() override { return caption; }
};
