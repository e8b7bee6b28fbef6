#!/usr/bin/env bash
# Makes the tiny songs with lyrics in their tags of tests/data/info/lyrics once (ffmpeg, flac,
# oggenc, python3). The ID3v2 and APE blocks are written byte by byte, so that each file holds
# exactly the frames its test is about.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/info/lyrics"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=0.1" -ac 2 -c:a libmp3lame -b:a 32k \
  -map_metadata -1 -id3v2_version 0 -write_xing 0 "$tmp/plain.mp3"
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=0.1" "$tmp/sine.wav"

timed=$'[00:01.00]第一行\n[00:03.00]第二行'
flac -s -f --no-padding -T "LYRICS=$timed" -o "$out/lyrics.flac" "$tmp/sine.wav"
oggenc -Q -q 0 -c "LYRICS=no time tags here" -c "UNSYNCEDLYRICS=[00:02.00]ogg line" \
  -o "$out/lyrics.ogg" "$tmp/sine.wav"
ff -i "$tmp/sine.wav" -c:a aac -b:a 16k -metadata lyrics="[00:04.00]mp4 line" "$out/lyrics.m4a"

python3 - "$tmp" "$out" <<'PY'
import struct, sys
tmp, out = sys.argv[1], sys.argv[2]
audio = open(f"{tmp}/plain.mp3", "rb").read()

def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])

def frame(fid, body):
    return fid.encode() + syncsafe(len(body)) + b"\0\0" + body

def tag(frames):
    body = b"".join(frames) + b"\0" * 16
    return b"ID3\x04\0\0" + syncsafe(len(body)) + body

def uslt(text):  # UTF-8, language, empty description
    return frame("USLT", b"\x03chi\0" + text.encode())

def sylt(entries, fmt=2):  # UTF-8, milliseconds (2) or MPEG frames (1), content type lyrics
    body = b"\x03chi" + bytes([fmt, 1]) + b"\0"
    for ms, text in entries:
        body += text.encode() + b"\0" + struct.pack(">I", ms)
    return frame("SYLT", body)

def write(name, data):
    open(f"{out}/{name}", "wb").write(data)

# SYLT in lines of several entries (the entry that opens a line starts with a line break),
# ahead of a USLT whose text also has times: the SYLT wins.
write("sylt.mp3", tag([
    sylt([(1000, "我"), (1500, "愛"), (2000, "你"), (4000, "\nsecond line")]),
    uslt("[00:09.00]uslt loses"),
]) + audio)
# A SYLT counted in MPEG frames is passed over, an untimed USLT gives nothing, and the USLT
# after it holds enhanced LRC.
write("uslt.mp3", tag([
    sylt([(10, "frames")], fmt=1),
    uslt("just words\nwithout times"),
    uslt("[00:01.00]<00:01.00>one <00:02.00>two <00:04.00>three\n[00:06.00]end"),
]) + audio)
# Untimed text only: no lyrics.
write("untimed.mp3", tag([uslt("la la la\nla la")]) + audio)

# APEv2 Lyrics at the end of an MP3.
def ape_item(key, value):
    return struct.pack("<II", len(value), 0) + key.encode() + b"\0" + value
items = [ape_item("Lyrics", "[00:05.00]ape line\r\n[00:07.00]简体歌词".encode())]
body = b"".join(items)
def ape_header(flags):
    return b"APETAGEX" + struct.pack("<IIII", 2000, len(body) + 32, len(items), flags) + b"\0" * 8
write("ape.mp3", audio + ape_header(0xA0000000) + body + ape_header(0x80000000))
PY
ls -l "$out"
