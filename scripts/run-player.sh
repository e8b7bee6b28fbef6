#!/usr/bin/env bash
# Starts the player from its build folder. The build folder holds no settings, so the player keeps
# Setting.ini and Database.db in the user's XDG folders, and playlists survive a rebuild or a
# `make clean`; a first start begins with build/share/sonvale/Setting.ini.
set -euo pipefail
bin="${1:-build}/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no desktop display found: run 'make run' inside an X11 or Wayland session" \
       "(or under xvfb-run to try it without one)" >&2
  exit 1
fi
for f in Setting.ini Database.db; do
  if [ -e "$bin/$f" ]; then
    echo "note: $bin/$f makes this build folder a portable copy; its data stays there" >&2
  fi
done
exec "$bin/sonvale"
