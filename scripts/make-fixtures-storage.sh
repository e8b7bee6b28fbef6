#!/bin/sh
# Tiny WAV files for the storage tests (cue sheets, adding real files). Run once from the
# repository root; the outputs are committed.
set -e
out=tests/data/storage
mkdir -p "$out"
# 0.05 s of 8 kHz mono: 8820 bytes once delivered as 44 100 Hz 16-bit stereo.
sox -n -r 8000 -c 1 -b 16 "$out/short.wav" synth 0.05 sine 440
# 0.02 s of 44.1 kHz stereo: 3528 bytes delivered.
sox -n -r 44100 -c 2 -b 16 "$out/stereo.wav" synth 0.02 sine 440
