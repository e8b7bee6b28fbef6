#!/usr/bin/env bash
# Makes the tiny audio fixtures of tests/data/audio once (sox, ffmpeg with libmp3lame and mp2,
# oggenc). Every file carries a sweep, so that a position off by one sample shows in the data.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/audio"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Sources: 1 s of two sweeps (stereo) at 44.1 kHz, and a mono one at 48 kHz.
sox -n -r 44100 -b 16 -c 2 "$tmp/st44.wav" synth 1 sine 300-6000 sine 500-3000 vol 0.5
sox -n -r 48000 -b 16 -c 1 "$tmp/mo48.wav" synth 1 sine 300-6000 vol 0.5

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# WAV: 0.1 s each, short enough to commit.
sox "$tmp/st44.wav" "$out/stereo44.wav" trim 0 4410s
sox "$tmp/mo48.wav" "$out/mono48.wav" trim 0 4800s

ff -i "$tmp/st44.wav" -c:a libmp3lame -b:a 64k "$out/cbr.mp3"
ff -i "$tmp/st44.wav" -c:a libmp3lame -q:a 9 "$out/vbr.mp3"
ff -i "$tmp/mo48.wav" -c:a libmp3lame -b:a 32k "$out/mono48.mp3"
ff -i "$tmp/st44.wav" -c:a mp2 -b:a 96k "$out/stereo44.mp2"
oggenc -Q -q 0 -o "$out/stereo44.ogg" "$tmp/st44.wav"
oggenc -Q -q 0 -o "$out/mono48.ogg" "$tmp/mo48.wav"
# MPEG-2 layer III without an info frame and with a closing ID3v1 tag: its length comes from its
# frames alone.
sox "$tmp/mo48.wav" -r 22050 "$tmp/mo22.wav" trim 0 0.5
ff -i "$tmp/mo22.wav" -c:a libmp3lame -b:a 24k -write_xing 0 -id3v2_version 0 -map_metadata -1 \
  "$out/plain22.mp3"
python3 -c 'import sys; open(sys.argv[1], "ab").write(b"TAG" + b"plain".ljust(125, b"\0"))' "$out/plain22.mp3"
ls -l "$out"
