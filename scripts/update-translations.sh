#!/usr/bin/env bash
# Brings translations/*.ts up to date with the texts of src/ and tools/: a new text is added as
# unfinished, a text no longer in the code is marked vanished (and dropped with --drop-obsolete),
# and every translation already made is kept. sonvale_zh_TW.ts holds only the texts written in
# another language than Traditional Chinese. Then translate the unfinished entries (Qt Linguist,
# or any editor) and build: the test translations_complete fails until none is left.
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
extra=()
if [ "${1:-}" = "--drop-obsolete" ]; then extra+=(-no-obsolete); fi
for ts in translations/sonvale_*.ts; do
  # The texts are written in Traditional Chinese: that is the source language of every file.
  "$LUPDATE" -silent -locations none -source-language zh_TW -extensions cpp,h "${extra[@]}" src tools -ts "$ts"
  python3 scripts/ts-filter.py "$ts"
done
status=0
for ts in translations/sonvale_*.ts; do
  left=$(python3 scripts/ts-filter.py --check "$ts")
  [ -z "$left" ] && continue
  echo "$ts: to translate"
  echo "$left"
  status=1
done
[ $status -eq 0 ] && echo "every text is translated"
exit 0
