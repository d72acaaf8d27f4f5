#!/bin/bash
# Builds the Debian package and the tarball, checks the package with lintian
# (no error may remain; warnings are shown), unpacks both into a scratch
# folder and runs the unpacked programs: the map, the gush and the picture
# they make must equal those of the programs in the build tree.
#
#   package_test.sh CPACK CPACK_CONFIG WORK MAPGEN VIEWGEN PLANETVIEW
# LINTIAN and DPKG_DEB name those programs; PLANET_COM, when set, is the
# display program the package must carry.
set -u

cpack=$1
config=$2
work=$3
declare -A built=([mapgen]=$4 [viewgen]=$5 [planetview]=$6)
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$work" && mkdir -p "$work" || exit 1
if ! "$cpack" --config "$config" -B "$work/out" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack failed" >&2
  exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null)
tgz=$(ls "$work"/out/*.tar.gz 2>/dev/null)
[ -f "$deb" ] || { echo "FAIL: no .deb made" >&2; exit 1; }
[ -f "$tgz" ] || { echo "FAIL: no .tar.gz made" >&2; exit 1; }
echo "made $(basename "$deb") and $(basename "$tgz")"

"$LINTIAN" --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1
cat "$work/lintian.log"
if grep -q '^E: ' "$work/lintian.log"; then
  fail "lintian reports errors"
fi

"$DPKG_DEB" --field "$deb" Depends | grep -q 'libpng' || fail "Depends names no libpng: $("$DPKG_DEB" --field "$deb" Depends)"

root=$work/root
"$DPKG_DEB" -x "$deb" "$root" || exit 1
for file in usr/bin/mapgen usr/bin/viewgen usr/bin/planetview \
  usr/share/man/man1/mapgen.1.gz usr/share/man/man1/viewgen.1.gz usr/share/man/man1/planetview.1.gz \
  usr/share/man/man5/talu.dat.5.gz usr/share/man/man5/gush.dat.5.gz \
  usr/share/bash-completion/completions/mapgen usr/share/bash-completion/completions/viewgen \
  usr/share/bash-completion/completions/planetview \
  usr/share/doc/planet-tools/copyright usr/share/doc/planet-tools/changelog.gz \
  usr/share/doc/planet-tools/LICENSE usr/share/doc/planet-tools/README.md; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
if [ -n "${PLANET_COM:-}" ]; then
  cmp "$PLANET_COM" "$root/usr/share/planet-tools/PLANET.COM" || fail "the package's PLANET.COM differs"
  [ -f "$root/usr/share/planet-tools/README" ] || fail "the package lacks the DOS users' README"
fi
for program in mapgen viewgen planetview; do
  file "$root/usr/bin/$program" | grep -q ', stripped' || fail "/usr/bin/$program is not stripped"
done

# The same files from the unpacked programs as from the build tree's.
make_set() {
  local mapgen=$1 viewgen=$2 planetview=$3 dir=$4
  mkdir -p "$dir" &&
    (cd "$dir" &&
      "$mapgen" --seed 7 -q > /dev/null &&
      "$viewgen" --radius 40 --phi 25 --theta -30 -q > /dev/null &&
      "$planetview" disc TALU.DAT GUSH.DAT -o disc.png --turn 9 > /dev/null)
}
make_set "${built[mapgen]}" "${built[viewgen]}" "${built[planetview]}" "$work/from_build" ||
  fail "the build tree's programs failed"
make_set "$root/usr/bin/mapgen" "$root/usr/bin/viewgen" "$root/usr/bin/planetview" "$work/from_deb" ||
  fail "the unpacked programs failed"
for file in TALU.DAT GUSH.DAT disc.png; do
  cmp "$work/from_build/$file" "$work/from_deb/$file" || fail "$file from the package differs"
done

mkdir -p "$work/tgz" && tar -xzf "$tgz" -C "$work/tgz" || fail "the tarball does not unpack"
top=$(ls -d "$work"/tgz/*/ | head -n 1)
make_set "$top/bin/mapgen" "$top/bin/viewgen" "$top/bin/planetview" "$work/from_tgz" ||
  fail "the programs of the tarball failed"
for file in TALU.DAT GUSH.DAT disc.png; do
  cmp "$work/from_build/$file" "$work/from_tgz/$file" || fail "$file from the tarball differs"
done

if [ $failures -ne 0 ]; then
  echo "$failures package checks failed" >&2
  exit 1
fi
echo "the package and the tarball hold programs that make the same files"
