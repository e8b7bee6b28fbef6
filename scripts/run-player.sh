#!/usr/bin/env bash
# Starts the player from its build folder (it keeps Setting.ini and Database.db beside itself).
set -euo pipefail
bin="${1:-build}/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no desktop display found: run 'make run' inside an X11 or Wayland session" \
       "(or under xvfb-run to try it without one)" >&2
  exit 1
fi
exec "$bin/sonvale"
