#pragma once
// The main window's buttons cmdPlay(0 .. 11), as cmdPlay_Click and DrawButton number them: the
// transport row below the seek bar, then the window buttons of the title strip.

namespace MainButton {

enum : int {
  Play = 0,
  Pause = 1,
  Stop = 2,
  Previous = 3,
  Next = 4,
  PlayMode = 5,   // cycles the play mode (LoopIndex)
  Equaliser = 6,  // the equaliser menu
  Menu = 7,       // the main menu
  Minimise = 8,
  Maximise = 9,  // maximise or restore
  Exit = 10,     // saves everything and ends the player
  ToTray = 11,   // closes the window to the tray
  Count = 12,
};

}  // namespace MainButton
