// The main window's resume at start: the playing song, its playlist and position stored at exit,
// and opened again, paused, at the next start.

#include "app/PlaybackClock.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "controls/clsProgress.h"
#include "model/clsItem.h"
#include "windows/MainButton.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

// The page whose playing entry is the song that plays: the active page first.
int PlayingPage(AudioSession& audio, const clsPlayList& strip) {
  const QString file = audio.Library().StreamFileName(audio.CurrentStream);
  if (file.isEmpty()) return -1;
  auto plays = [&](int i) {
    frmPlayList* page = strip.GetOne(i);
    const ItemPtr e = page ? page->List().PlayingItem() : ItemPtr();
    return e && e->File == file && (!e->Cue || std::uint64_t(e->Offset) == audio.SegmentStart);
  };
  if (plays(strip.ActiveID())) return strip.ActiveID();
  for (int i = 0; i < strip.Count(); ++i)
    if (plays(i)) return i;
  return -1;
}

}  // namespace

void frmMain::SaveResume() {
  if (m_settings.Resume != 1) return;
  const int list = m_audio.Library().ChannelIsActive(m_audio.CurrentStream) != AudioLibrary::Stopped
                       ? PlayingPage(m_audio, *m_playList)
                       : -1;
  frmPlayList* page = list >= 0 ? m_playList->GetOne(list) : nullptr;
  const int row = page ? page->List().P_Full_IndexOfPlaying() : -1;
  const qint64 byte = row >= 0 ? qint64(m_audio.Library().ChannelGetPosition(m_audio.CurrentStream)) : 0;
  m_settings.Set(&Settings::ResumeList, row >= 0 ? list : -1);
  m_settings.Set(&Settings::ResumeRow, row);
  m_settings.Set(&Settings::ResumeByte, double(byte));
}

void frmMain::RestoreResume() {
  if (m_settings.Resume != 1) return;
  const int list = m_settings.ResumeList, row = m_settings.ResumeRow;
  const double byte = m_settings.ResumeByte;
  frmPlayList* page = m_playList->GetOne(list);
  if (list < 0 || !page || row < 0 || row >= page->List().ListCount()) return;
  page->PlayRow(row);
  if (m_audio.CurrentStream == 0) return;  // gone or no longer decodable: stay idle
  if (byte > 0 && byte < double(m_audio.Library().ChannelGetLength(m_audio.CurrentStream)))
    ModBass::SetPositionBytes(m_audio.Library(), m_audio.CurrentStream, std::uint64_t(byte));
  cmdPlay_Click(MainButton::Pause);  // paused, as the pause button leaves it
  m_sliderH->SetValue(PlaybackClock::SeekValue(
      m_playingCue, ModBass::PositionSeconds(m_audio.Library(), m_audio.CurrentStream),
      m_audio.SegmentStart));
  ShowLyricsFrame();  // the line of that moment, as the last tick before a pause leaves it
}
