#!/bin/sh
# Runs one fuzz target for the tests, leaving the source tree as it was.
#
#   run_fuzz.sh fuzz TARGET SECONDS ARTIFACTS CORPUS...
#       fuzzes for SECONDS from the given corpora; new inputs go to a
#       temporary folder that is removed afterwards, crashes to ARTIFACTS/
#   run_fuzz.sh replay TARGET FOLDER
#       runs TARGET once on every file in FOLDER (the regression inputs)
set -eu

mode=$1
target=$2

case "$mode" in
  fuzz)
    seconds=$3
    artifacts=$4
    shift 4
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$artifacts"
    corpora=""
    for folder in "$@"; do
      [ -d "$folder" ] && corpora="$corpora $folder"
    done
    # The first corpus folder is the one libFuzzer writes to.
    # shellcheck disable=SC2086
    "$target" -max_total_time="$seconds" -max_len=65600 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/" -print_final_stats=1 "$work" $corpora
    ;;
  replay)
    folder=$3
    set --
    for file in "$folder"/*; do
      [ -f "$file" ] && set -- "$@" "$file"
    done
    if [ $# -eq 0 ]; then
      echo "no regression inputs in $folder"
      exit 0
    fi
    "$target" -timeout=10 "$@"
    ;;
  *)
    echo "run_fuzz.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
