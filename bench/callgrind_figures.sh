#!/bin/sh
# Instruction counts (callgrind, the whole process) of the runs in the
# README's speed table, and of a C program that does nothing, the floor of
# any program's start, and of bench/gush_reference.c, viewgen's steps written
# plainly in C, at every radius. Run by hand, not by ctest:
#
#   bench/callgrind_figures.sh [BUILD]        (BUILD defaults to build/release)
#
# Each run has a fixed, small environment: the C library's start reads
# every environment variable, so a long environment adds to every figure.
set -eu

build=$(cd "${1:-build/release}" && pwd)
bench=$(cd "$(dirname "$0")" && pwd)
for tool in valgrind callgrind_annotate cc awk cmp; do
  command -v "$tool" >/dev/null || { echo "callgrind_figures: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

millions() {
  awk -v label="$1" -v count="$2" 'BEGIN { printf "%-58s %9.3f M\n", label, count / 1e6 }'
}

# Prints the instructions of one run (the command after the label) in millions.
count() {
  label=$1
  shift
  env -i PATH=/usr/bin:/bin valgrind --tool=callgrind --callgrind-out-file=cg.out "$@" \
    >/dev/null 2>cg.err </dev/null || { cat cg.err >&2; exit 1; }
  total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' cg.err)
  millions "$label" "$total"
}

printf 'int main(void) { return 0; }\n' >floor.c
cc -O2 floor.c -o floor
cc -O2 floor.c -o floor_libm -Wl,--no-as-needed -lm
cc -O2 "$bench/gush_reference.c" -o gush_reference -lm

mapgen=$build/mapgen/mapgen
viewgen=$build/viewgen/viewgen
planetview=$build/planetview/planetview

count "a C program that does nothing" ./floor
count "the same, loading libm" ./floor_libm
count "mapgen --version" "$mapgen" --version
count "mapgen --seed 1 -q" "$mapgen" --seed 1 -q -o TALU.DAT
for radius in 4 8 12 16 32 64; do
  count "viewgen at radius $radius" "$viewgen" --radius "$radius" --phi 20 --theta 30 -q -o GUSH.DAT
done
# Each program replaces the gush the other one wrote, as a run replaces the
# last one's.
radius=4
while [ "$radius" -le 64 ]; do
  count "viewgen at radius $radius, phi 0, theta 0" "$viewgen" --radius "$radius" --phi 0 --theta 0 -q -o GUSH.DAT
  cp GUSH.DAT viewgen.dat
  count "  the same steps in plain C (gush_reference)" \
    ./gush_reference --radius "$radius" --phi 0 --theta 0 -q -o GUSH.DAT
  cmp -s GUSH.DAT viewgen.dat || echo "callgrind_figures: the gushes at radius $radius differ" >&2
  radius=$((radius + 4))
done
count "planetview --version" "$planetview" --version
count "planetview disc at radius 64" "$planetview" disc TALU.DAT GUSH.DAT -o disc.png
count "planetview spin, 256 frames at radius 64" \
  "$planetview" spin TALU.DAT GUSH.DAT -o spin.gif --frames 256 -q
drawing=$(callgrind_annotate --inclusive=yes cg.out | awk '/draw_disc/ { gsub(",", "", $1); print $1; exit }')
millions "  of it the drawing (draw_disc)" "$drawing"
