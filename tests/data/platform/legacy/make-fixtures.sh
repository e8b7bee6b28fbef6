#!/usr/bin/env bash
# Encodes each text of source/ (UTF-8, named after its encoding) into the file of the same name
# here, with CR LF line ends as Windows tools wrote them.
set -euo pipefail
cd "$(dirname "$0")"
for f in source/*; do
  name="$(basename "$f")"
  case "$name" in
    big5-*) enc=BIG5-HKSCS ;;
    gb18030-*) enc=GB18030 ;;
    shift-jis-*) enc=CP932 ;;
    euc-kr-*) enc=CP949 ;;
    windows-1251-*) enc=CP1251 ;;
    windows-1252-*) enc=CP1252 ;;
    *) echo "unknown encoding: $name" >&2; exit 1 ;;
  esac
  sed 's/$/\r/' "$f" | iconv -f UTF-8 -t "$enc" >"$name"
done
