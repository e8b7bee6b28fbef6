#!/bin/sh
# Short songs for the end-to-end tests of the player: three tones of one second, a CUE image of
# three tracks and a song with time-synchronised lyrics. 4 kHz 8-bit mono keeps each file at a
# few kB; the player delivers every stream as 44 100 Hz stereo anyway. Run once from the
# repository root; the outputs are committed.
set -e
out=tests/data/e2e
mkdir -p "$out/music" "$out/cue" "$out/lyrics"
sox -n -r 4000 -c 1 -b 8 "$out/music/01 alpha.wav" synth 1.0 sine 330
sox -n -r 4000 -c 1 -b 8 "$out/music/02 beta.wav" synth 1.0 sine 440
sox -n -r 4000 -c 1 -b 8 "$out/music/03 gamma.wav" synth 1.0 sine 550
# 3 × 0.8 s: tracks start at 00:00:00, 00:00:60 and 00:01:45 (75 frames a second).
sox -n -r 4000 -c 1 -b 8 "$out/cue/image.wav" synth 2.4 sine 220
cat > "$out/cue/image.cue" <<'CUE'
PERFORMER "E2E"
TITLE "Image"
FILE "image.wav" WAVE
  TRACK 01 AUDIO
    TITLE "One"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Two"
    INDEX 01 00:00:60
  TRACK 03 AUDIO
    TITLE "Three"
    INDEX 01 00:01:45
CUE
sox -n -r 4000 -c 1 -b 8 "$out/lyrics/sung.wav" synth 2.0 sine 260
cat > "$out/lyrics/sung.lrc" <<'LRC'
[ti:Sung]
[00:00.00]first line
[00:00.50]second line
[00:01.00]third line
[00:01.50]fourth line
LRC
