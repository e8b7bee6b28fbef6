#!/usr/bin/env bash
# Runs every fuzz target briefly on its seed corpus. A crash fails the run; the input that made it
# is kept under the build folder (<bin>/../fuzz-crashes/<target>/) and its path printed, so that it
# can be run again and become a seed once fixed. Leaks are reported as in the sanitizer test run,
# with the intended ones named in scripts/lsan.supp.
set -euo pipefail
bin=$1 corpus=$2 seconds=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
crashes=$(cd "$bin/.." && pwd)/fuzz-crashes
status=0
shopt -s nullglob
for target in "$bin"/fuzz_*; do
  name=$(basename "$target")
  seeds="$corpus/${name#fuzz_}"
  work=$(mktemp -d)
  kept="$crashes/$name"
  mkdir -p "$kept"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  echo "== $name ($seconds s)"
  # use_tls=0: clang 14's leak check crashes reading the dynamic thread-local blocks of libraries
  # loaded with dlopen (Qt's image plug-ins) under Debian 12's glibc; see lsan.supp for what
  # only thread-local data holds.
  if ! ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0:use_tls=0" \
      UBSAN_OPTIONS=halt_on_error=1 QT_QPA_PLATFORM=offscreen \
      "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 -print_final_stats=0 \
      -artifact_prefix="$kept/" "$work" >"$work.log" 2>&1; then
    echo "FAILED: $name"; tail -40 "$work.log"; status=1
    for input in "$kept"/*; do echo "crash input kept: $input"; done
  else
    grep -E '^(#[0-9]+.*DONE|Done)' "$work.log" | tail -1 || true
  fi
  rm -rf "$work" "$work.log"
  rmdir "$kept" 2>/dev/null || true  # nothing kept: no empty folder left behind
done
exit $status
