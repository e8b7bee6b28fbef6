#!/bin/sh
# CPU while playing (lyrics shown, spectrum on, window visible) and start-up figures with a full
# database. Usage: scripts/measure-playback-cpu.sh [BUILD_DIR] (default build). The player
# starts a song only on user input and no input injector ships with the system, so the playing
# run uses the real main window inside bench_playback_widgets, which starts the song itself.
set -e
build=${1:-build}
seconds=${SV_PLAY_SECONDS:-30}
echo "== playing ${seconds} s under Xvfb, SDL dummy audio"
SV_PLAY_SECONDS=$seconds SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/bench_playback_widgets"
echo "== start-up with 15 x 10000 songs (first paint vs the db dump load; RSS per song)"
SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen "$build/bin/bench_startup_widgets"
