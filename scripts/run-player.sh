#!/usr/bin/env bash
# Starts the player from its build folder; until a window exists, shows the command-line tool.
set -euo pipefail
bin="${1:-build}/bin"
if [ -x "$bin/sonvale" ]; then
  exec "$bin/sonvale"
fi
exec "$bin/sonvale-cli" --help
