#!/usr/bin/env bash
# Fails when a text of src/ or tools/ has no finished translation in one of translations/*.ts:
# each file is brought up to date in a copy (the tree is left as it is) and every entry still
# unfinished afterwards is listed. scripts/update-translations.sh makes the same update in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
LUPDATE=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$root"/translations/sonvale_*.ts; do
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  (cd "$root" && "$LUPDATE" -silent -locations none -source-language zh_TW -extensions cpp,h src tools -ts "$copy")
  python3 "$root/scripts/ts-filter.py" "$copy"
  # A text that left the code is kept as vanished: harmless, so not counted.
  missing=$(python3 "$root/scripts/ts-filter.py" --check "$copy")
  if [ -n "$missing" ]; then
    echo "$(basename "$ts"): no translation for"
    echo "$missing"
    status=1
  fi
done
if [ $status -eq 0 ]; then
  echo "every text is translated"
else
  echo "run scripts/update-translations.sh, translate the entries above, and build again"
fi
exit $status
