#!/usr/bin/env bash
# hard_cases.sh TABLE MAPGEN VIEWGEN: every row of the hard-case table through
# the built programs, each in a scratch folder, the file it writes held to
# the row's SHA-256. Prints each row that fails and ends non-zero if any did.
set -euo pipefail
table=$1 mapgen=$2 viewgen=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/planet-hard-cases.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

failures=0 rows=0
while read -r kind a b c d e; do
  case $kind in
    view)
      digest=$e
      "$viewgen" "--radius=$a" "--phi=$b" "--theta=$c" -q -o GUSH.DAT >/dev/null 2>err || true
      file=GUSH.DAT
      ;;
    seed)
      digest=$b
      "$mapgen" "--seed=$a" -q -o TALU.DAT >/dev/null 2>err || true
      file=TALU.DAT
      ;;
    *) continue ;;
  esac
  rows=$((rows + 1))
  made=$(sha256sum "$file" 2>/dev/null | cut -d' ' -f1 || true)
  if [ "$made" != "$digest" ]; then
    echo "FAILED: $kind $a $b $c: ${made:-no $file} ($(head -c 200 err))" >&2
    failures=$((failures + 1))
  fi
  rm -f "$file"
done <"$table"
echo "$rows rows, $failures failed"
[ "$rows" -gt 0 ] && [ "$failures" -eq 0 ]
