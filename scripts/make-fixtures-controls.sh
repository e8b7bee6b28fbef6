#!/bin/sh
# The demo's and the controls' tiny sound: half a second of a 220 Hz square wave and a 1.2 kHz tone, 8 kHz mono,
# so the spectrum has something to show.
set -e
out="$(dirname "$0")/../tests/data/controls"
mkdir -p "$out"
sox -n -r 8000 -c 1 -b 16 "$out/chord.wav" synth 0.5 square 220 sine 1200 remix 1,2 gain -3
