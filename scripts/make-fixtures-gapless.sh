#!/usr/bin/env bash
# Makes tests/data/audio/gapless once (python3, ffmpeg, flac): one 1 kHz sine (0.5 full scale, 44.1 kHz mono, starting at
# phase 0) of 0.4 s cut at the odd sample 8821 into a first and a second part, each part encoded
# on its own as MP3 (LAME, with its delay and padding in the info frame), Ogg Vorbis, FLAC, Opus
# and AAC in MP4. Played one after the other, the parts must give the uncut sine. (The WAV parts
# are written by the tests themselves.) Run once from anywhere; the outputs are committed.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/audio/gapless"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

python3 - "$tmp" <<'PY'
import math, struct, sys, wave
s = [round(0.5 * 32767 * math.sin(2 * math.pi * 1000 * n / 44100)) for n in range(17640)]
for name, part in (("a", s[:8821]), ("b", s[8821:])):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(struct.pack(f"<{len(part)}h", *part))
PY

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
for part in a b; do
  ff -i "$tmp/$part.wav" -map_metadata -1 -c:a libmp3lame -b:a 96k "$out/$part.mp3"
  ff -i "$tmp/$part.wav" -map_metadata -1 -c:a libvorbis -q:a 4 "$out/$part.ogg"
  flac -s -f --best -o "$out/$part.flac" "$tmp/$part.wav"
  ff -i "$tmp/$part.wav" -map_metadata -1 -c:a libopus -b:a 96k "$out/$part.opus"
  ff -i "$tmp/$part.wav" -map_metadata -1 -c:a aac -b:a 96k "$out/$part.m4a"
done
ls -l "$out"
