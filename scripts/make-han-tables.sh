#!/usr/bin/env bash
# Regenerates src/platform/HanTablesData.inc, the character tables of the search folding, from
# OpenCC's Traditional->Simplified character table (Debian opencc/libopencc-data) and ICU's
# Han-Latin transliterator (Debian libicu-dev). Run after a change of either source.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
opencc_dict -i /usr/share/opencc/TSCharacters.ocd2 -o "$tmp/ts.txt" -f ocd2 -t text
g++ -O2 -std=c++20 "$root/scripts/han-tables/GenHanTables.cpp" $(pkg-config --cflags --libs icu-uc icu-i18n) \
  -o "$tmp/gen"
"$tmp/gen" "$tmp/ts.txt" >"$tmp/HanTablesData.inc"
mv "$tmp/HanTablesData.inc" "$root/src/platform/HanTablesData.inc"
