#!/usr/bin/env bash
# Configures the tree with the machine's programs hidden from CMake's search
# (only the tools put in a folder of our own stay visible) and checks that a
# missing suite tool stops the configure, naming its package, where suites
# are required, and is only reported where they are not.
# Usage: require_suites_test.sh SOURCE_DIR SCRATCH_DIR CMAKE GENERATOR CXX MAKE
set -u
source_dir=$1 scratch=$2 cmake=$3 generator=$4 cxx=$5 make=$6
rm -rf "$scratch"
mkdir -p "$scratch/tools"
failures=0

# configure NAME REQUIRE: configures into $scratch/NAME; its output in $out.
configure() {
  out=$("$cmake" -G "$generator" -S "$source_dir" -B "$scratch/$1" -DPLANET_REQUIRE_SUITES="$2" -DBUILD_TESTING=ON \
    "-DCMAKE_IGNORE_PATH=/usr/bin;/bin;/usr/local/bin" -DCMAKE_PROGRAM_PATH="$scratch/tools" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_MAKE_PROGRAM="$make" 2>&1)
  status=$?
}

expect() {
  if ! grep -qF -- "$2" <<<"$out"; then
    echo "FAIL: $1: no line with '$2' in:"
    echo "$out" | tail -20
    failures=$((failures + 1))
  fi
}

configure no-nasm ON
[ "$status" -ne 0 ] || { echo "FAIL: no-nasm: configure succeeded"; failures=$((failures + 1)); }
expect no-nasm "install the Debian package nasm"

ln -s "$(command -v nasm)" "$scratch/tools/nasm"
configure no-dosbox ON
[ "$status" -ne 0 ] || { echo "FAIL: no-dosbox: configure succeeded"; failures=$((failures + 1)); }
expect no-dosbox "install the Debian package dosbox"

rm "$scratch/tools/nasm"
configure left-out OFF
expect left-out "-- nasm not found: PLANET.COM is left out"
if grep -qF "install the Debian package nasm" <<<"$out"; then
  echo "FAIL: left-out: a plain configure stopped on nasm"
  failures=$((failures + 1))
fi

rm -rf "$scratch"
[ "$failures" -eq 0 ] && echo "missing suite tools: all cases passed"
exit $((failures > 0))
