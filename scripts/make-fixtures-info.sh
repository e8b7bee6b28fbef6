#!/usr/bin/env bash
# Makes the tiny tag, lyrics and picture fixtures of tests/data/info once (ffmpeg, oggenc, flac,
# python3). The ID3 and APE blocks are written byte by byte, so that each file holds exactly the
# frames, encodings and flags its test is about.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/info"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# 0.1 s of sound without any tag of the encoder's.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=0.1" -ac 2 -c:a libmp3lame -b:a 32k \
  -map_metadata -1 -id3v2_version 0 -write_xing 0 "$tmp/plain.mp3"
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=0.1" "$tmp/sine.wav"
ff -f lavfi -i "color=blue:s=300x200" -frames:v 1 "$out/pic300x200.png"
ff -f lavfi -i "color=red:s=16x16" -frames:v 1 -q:v 2 "$tmp/red.jpg"

python3 - "$tmp" "$out" <<'PY'
import struct, sys
tmp, out = sys.argv[1], sys.argv[2]
audio = open(f"{tmp}/plain.mp3", "rb").read()
png = open(f"{out}/pic300x200.png", "rb").read()
jpg = open(f"{tmp}/red.jpg", "rb").read()

def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])

def frame(ver, fid, body, flags=b"\0\0"):
    size = syncsafe(len(body)) if ver == 4 else struct.pack(">I", len(body))
    return fid.encode() + size + flags + body

def text(ver, fid, enc, data):
    return frame(ver, fid, bytes([enc]) + data)

def tag(ver, frames, padding=16):
    body = b"".join(frames) + b"\0" * padding
    return b"ID3" + bytes([ver, 0, 0]) + syncsafe(len(body)) + body

def v1(title, artist=b"", album=b"", year=b"", track=0, genre=255):
    pad = lambda b, n: b[:n] + b"\0" * (n - len(b[:n]))
    return b"TAG" + pad(title, 30) + pad(artist, 30) + pad(album, 30) + pad(year, 4) + \
        pad(b"", 28) + b"\0" + bytes([track, genre])

def unsync(data):
    o = bytearray()
    for i, c in enumerate(data):
        o.append(c)
        if c == 0xFF and (i + 1 == len(data) or data[i + 1] >= 0xE0 or data[i + 1] == 0):
            o.append(0)
    return bytes(o)

def write(name, data):
    open(f"{out}/{name}", "wb").write(data)

# ID3v2.3: title without capitals, no album but an album artist, track 7/12, an APIC frame in
# encoding 0 with an empty description.
write("v23.mp3", tag(3, [
    text(3, "TIT2", 0, b"hello world"),
    text(3, "TPE1", 0, b"some artist"),
    text(3, "TPE2", 0, b"Various"),
    text(3, "TRCK", 0, b"7/12"),
    text(3, "TYER", 0, b"2004"),
    text(3, "TCON", 0, b"Rock"),
    frame(3, "APIC", b"\0image/png\0\x03\0" + png),
]) + audio)

# ID3v2.4 in UTF-8, with the APIC frame in encoding 3 carrying a data-length indicator and
# unsynchronisation (frame flags 0x0003).
apic = b"\x03image/jpeg\0\x03front\0" + jpg
write("v24.mp3", tag(4, [
    text(4, "TIT2", 3, "中文標題".encode()),
    text(4, "TPE1", 3, "歌手".encode()),
    text(4, "TALB", 3, "專輯".encode()),
    text(4, "TDRC", 3, b"2010"),
    text(4, "TRCK", 3, b"3"),
    frame(4, "APIC", syncsafe(len(apic)) + unsync(apic), b"\0\x03"),
]) + audio)

# ID3v1 only.
write("v1.mp3", audio + v1(b"only v1", b"v1 artist", b"v1 album", b"1999", 5, 17))
# Big5 texts: in ID3v1, and in an ISO-8859-1 frame of ID3v2 (an APIC in encoding 1 beside it).
big5 = "測試歌曲".encode("big5")
write("big5v1.mp3", audio + v1(big5, "歌手".encode("big5")))
write("apic1.mp3", tag(3, [
    text(3, "TIT2", 0, big5),
    frame(3, "APIC", b"\x01image/png\0\x03" + "cover".encode("utf-16") + b"\0\0" + png),
]) + audio)

# APEv2 only, at the end of an MP3.
def ape_item(key, value):
    return struct.pack("<II", len(value), 0) + key.encode() + b"\0" + value
items = [ape_item("Title", b"ape title"), ape_item("Artist", b"ape artist"),
         ape_item("Album", b"ape album"), ape_item("Track", b"2/9"), ape_item("Year", b"2001")]
body = b"".join(items)
def ape_header(flags):
    return b"APETAGEX" + struct.pack("<IIII", 2000, len(body) + 32, len(items), flags) + b"\0" * 8
write("ape.mp3", audio + ape_header(0xA0000000) + body + ape_header(0x80000000))
PY

oggenc -Q -q 0 -t "ogg title" -a "ogg artist" -l "ogg album" -N 4 -d 2002 -G Jazz \
  -c "ALBUMARTIST=ogg various" -o "$out/tags.ogg" "$tmp/sine.wav"
ff -i "$tmp/sine.wav" -i "$out/pic300x200.png" -map 0:a -map 1:v -c:a aac -b:a 16k -c:v copy \
  -disposition:v attached_pic -metadata title="m4a title" -metadata artist="m4a artist" \
  -metadata album_artist="m4a various" -metadata track="9/10" -metadata date=2003 "$out/tags.m4a"
ff -i "$tmp/sine.wav" -c:a wmav2 -b:a 32k -metadata title="wma title" -metadata artist="wma artist" \
  -metadata album="wma album" -metadata track=11 -metadata "WM/Year=2005" "$out/tags.wma"
flac -s -f --picture="$out/pic300x200.png" -T TITLE="flac title" -o "$out/tags.flac" "$tmp/sine.wav"

# Lyrics: two tags on a line, metadata lines, an offset tag, a line without a tag, a bare end tag.
printf '[ti:Song]\r\n[ar:Singer]\r\n[00:01.00][00:05.00]twice\r\nno tag here\r\n[00:03.00]three\r\n[00:00.40]\r\n[00:08.00]\r\n' >"$out/basic.lrc"
ls -l "$out"
