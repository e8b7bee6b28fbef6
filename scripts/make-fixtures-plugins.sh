#!/usr/bin/env bash
# Makes the tiny plug-in fixtures in tests/data/plugins/ (run once; the results are committed).
#   ramp.flac    44100 Hz stereo, 11025 frames: left = frame number, right = -(frame number)
#   ramp48m.flac 48000 Hz mono, 4800 frames: sample = frame number
#   ramp.m4a     the same sound as ramp.flac in Apple Lossless
#   sine.m4a     AAC, 44100 Hz stereo, 22050 frames of a 1 kHz sine
#   marker.flac  44100 Hz stereo, 25 s of silence but for frames 441000..441099 (10 s) at 0.5
#   noise.mp3    random bytes under an audio name
#   ramp1k.wv    the first 1000 frames of ramp.flac in WavPack
#   ramp1k.aiff  the same 1000 frames in AIFF (16-bit big-endian)
#   sine.opus    Opus, 48000 Hz stereo, 24000 frames of a 1 kHz sine (0.5 s)
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/plugins"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

python3 - "$tmp" <<'PY'
import struct, sys
d = sys.argv[1]
with open(d + "/ramp.raw", "wb") as f:
    for i in range(11025):
        f.write(struct.pack("<hh", i, -i))
with open(d + "/ramp1k.raw", "wb") as f:
    for i in range(1000):
        f.write(struct.pack("<hh", i, -i))
with open(d + "/ramp48m.raw", "wb") as f:
    for i in range(4800):
        f.write(struct.pack("<h", i))
with open(d + "/marker.raw", "wb") as f:
    silence = struct.pack("<hh", 0, 0)
    mark = struct.pack("<hh", 16384, 16384)
    f.write(silence * 441000 + mark * 100 + silence * (1102500 - 441100))
PY

flac -s -f --no-padding --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 \
  --sample-rate=44100 -o "$out/ramp.flac" "$tmp/ramp.raw"
flac -s -f --no-padding --force-raw-format --endian=little --sign=signed --channels=1 --bps=16 \
  --sample-rate=48000 -o "$out/ramp48m.flac" "$tmp/ramp48m.raw"
flac -s -f --no-padding --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 \
  --sample-rate=44100 -o "$out/marker.flac" "$tmp/marker.raw"
ffmpeg -v error -y -f s16le -ar 44100 -ac 2 -i "$tmp/ramp.raw" -c:a alac -map_metadata -1 \
  -fflags +bitexact "$out/ramp.m4a"
ffmpeg -v error -y -f lavfi -i "sine=frequency=1000:sample_rate=44100:duration=0.5" -ac 2 \
  -c:a aac -b:a 32k -map_metadata -1 -fflags +bitexact "$out/sine.m4a"
ffmpeg -v error -y -f s16le -ar 44100 -ac 2 -i "$tmp/ramp1k.raw" -c:a wavpack -map_metadata -1 \
  -fflags +bitexact "$out/ramp1k.wv"
sox -t raw -r 44100 -e signed -b 16 -c 2 -L "$tmp/ramp1k.raw" "$out/ramp1k.aiff"
ffmpeg -v error -y -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=0.5" -ac 2 \
  -c:a libopus -b:a 24k -map_metadata -1 -fflags +bitexact "$out/sine.opus"
head -c 4096 /dev/urandom >"$out/noise.mp3"
ls -l "$out"
