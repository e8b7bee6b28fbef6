#!/usr/bin/env bash
# An installation into a DESTDIR has every file in its place; moved elsewhere and made read-only,
# it still finds its plug-ins and defaults, and keeps its data in the XDG folders of a new user.
# usage: InstallTest.sh BUILD_DIR TEST_DATA_DIR
set -euo pipefail
build="$1" data="$2"
. "$(dirname "$0")/StartAndExit.sh"

work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"

DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/dest/usr"
files=(bin/sonvale bin/sonvale-cli lib/sonvale/Plugin/flac.dll lib/sonvale/Plugin/ffmpeg.dll
       share/sonvale/Setting.ini share/applications/sonvale.desktop share/metainfo/sonvale.metainfo.xml
       share/icons/hicolor/scalable/apps/sonvale.svg share/man/man1/sonvale.1 share/man/man1/sonvale-cli.1
       share/man/zh_TW/man1/sonvale.1 share/man/zh_CN/man1/sonvale.1
       share/man/zh_TW/man1/sonvale-cli.1 share/man/zh_CN/man1/sonvale-cli.1
       share/sonvale/translations/sonvale_en.qm share/sonvale/translations/sonvale_zh_CN.qm
       share/sonvale/translations/sonvale_zh_TW.qm)
for f in "${files[@]}"; do [ -f "$usr/$f" ] || fail "missing $f"; done
for size in 16 22 24 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/sonvale.png"
  [ -f "$png" ] || fail "missing $png"
  # Width and height from the PNG header.
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')" = "$size $size" ] ||
    fail "$png is not ${size}x${size}"
done
for f in bin/sonvale bin/sonvale-cli; do [ -x "$usr/$f" ] || fail "$f is not executable"; done

# The relocated, read-only copy.
ro="$work/elsewhere/usr"
mkdir -p "$work/elsewhere"
cp -a "$usr" "$ro"
chmod -R a-w,a+rX "$work/elsewhere"
out="$("$ro/bin/sonvale-cli" probe "$data/plugins/ramp.flac")"
case "$out" in *'"decodable":true'*) ;; *) fail "the installed sonvale-cli does not decode FLAC: $out" ;; esac

# A song anyone may read, since the player runs as another user.
install -m 644 "$data/plugins/ramp.flac" "$work/song.flac"
start_and_exit "$ro/bin/sonvale" "$work/home" "$work/song.flac"
[ ! -e "$ro/bin/Setting.ini" ] && [ ! -e "$ro/bin/Database.db" ] || fail "the player wrote beside itself"
echo "installed, relocated and read-only: the player plays and keeps its data in the XDG folders"
