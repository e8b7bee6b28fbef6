#!/usr/bin/env bash
# Runs every fuzz target briefly on its seed corpus. A crash fails the run.
set -euo pipefail
bin=$1 corpus=$2 seconds=${3:-5}
status=0
shopt -s nullglob
for target in "$bin"/fuzz_*; do
  name=$(basename "$target")
  seeds="$corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  echo "== $name ($seconds s)"
  if ! ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1 QT_QPA_PLATFORM=offscreen \
      "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 -print_final_stats=0 \
      -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    echo "FAILED: $name"; tail -40 "$work.log"; status=1
  else
    grep -E '^(#[0-9]+.*DONE|Done)' "$work.log" | tail -1 || true
  fi
  rm -rf "$work" "$work.log"
done
exit $status
