#!/usr/bin/env bash
# Runs every benchmark program once and prints its report.
set -euo pipefail
bin=$1
for b in "$bin"/bench_*; do
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$b" --benchmark_min_time=0.2
done
