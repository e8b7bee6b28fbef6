#pragma once
// The play modes, as Setting.ini's LoopIndex stores them. The mode button cycles
// NoLoop → SingleSong → LoopAll → Shuffle → NoLoop; any other value (NoneChosen, or above Shuffle)
// lets a finished song stand.

namespace PlayMode {

enum : int {
  NoneChosen = 0,
  NoLoop = 1,      // 關閉循環: stop at the end of a song
  SingleSong = 2,  // 單曲播放: the same song again
  LoopAll = 3,     // 循環播放: the next song of the list, round
  Shuffle = 4,     // 隨機播放: the next song of the page's shuffled order
};

}  // namespace PlayMode
