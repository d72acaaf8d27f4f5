#!/bin/bash
# Installs the build into a scratch prefix with cmake --install, runs the
# installed programs against the build tree's, checks that man finds the
# pages there, and removes every file install_manifest.txt lists, which must
# leave no file behind (the manifest ends without a line end).
#
#   install_test.sh CMAKE BUILD_DIR WORK MAPGEN VIEWGEN PLANETVIEW
set -u

cmake=$1
build=$2
work=$3
mapgen=$4
viewgen=$5
planetview=$6
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$work" && mkdir -p "$work" || exit 1
prefix=$work/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

make_set() {
  local bin=$1 dir=$2
  mkdir -p "$dir" &&
    (cd "$dir" &&
      "${bin}mapgen" --seed 11 -q > /dev/null &&
      "${bin}viewgen" --radius 24 --phi -15 --theta 100 -q > /dev/null &&
      "${bin}planetview" map TALU.DAT -o map.png > /dev/null &&
      "${bin}planetview" disc TALU.DAT GUSH.DAT -o disc.png --turn 200 > /dev/null)
}
(
  cd "$work" && mkdir bin && ln -s "$mapgen" bin/mapgen && ln -s "$viewgen" bin/viewgen &&
    ln -s "$planetview" bin/planetview
) || exit 1
make_set "$work/bin/" "$work/from_build" || fail "the build tree's programs failed"
make_set "$prefix/bin/" "$work/from_install" || fail "the installed programs failed"
for file in TALU.DAT GUSH.DAT map.png disc.png; do
  cmp "$work/from_build/$file" "$work/from_install/$file" || fail "$file from the installed programs differs"
done

if command -v man > /dev/null; then
  for page in mapgen viewgen planetview talu.dat gush.dat; do
    MANPATH=$prefix/share/man man -w "$page" > /dev/null 2>&1 || fail "man finds no page $page in $prefix"
  done
fi

# bash-completion's loader finds the installed completions through
# XDG_DATA_DIRS, as the README says.
loader=/usr/share/bash-completion/bash_completion
if [ -f "$loader" ]; then
  for program in mapgen viewgen planetview; do
    found=$(XDG_DATA_DIRS="$prefix/share" bash -c '. "$1"; _completion_loader "$2"; complete -p "$2"' _ \
      "$loader" "$program" 2>/dev/null)
    case $found in
      *"-F _minimal"*|"") fail "bash-completion finds no completion of $program under $prefix/share" ;;
    esac
  done
fi

manifest=$build/install_manifest.txt
[ -f "$manifest" ] || { echo "FAIL: no $manifest" >&2; exit 1; }
while IFS= read -r file || [ -n "$file" ]; do
  case $file in
    "$prefix"/*) rm -f -- "$file" ;;
    *) fail "the manifest lists $file, outside the prefix" ;;
  esac
done < "$manifest"
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "files left after removing the manifest's: $left"
# The README's second step: the package's own folders go too.
rmdir "$prefix/share/planet-tools" "$prefix/share/doc/planet-tools" || fail "the package's own folders are not empty"
left=$(find "$prefix" -name 'planet*')
[ -z "$left" ] || fail "left after the README's uninstall: $left"

if [ $failures -ne 0 ]; then
  echo "$failures install checks failed" >&2
  exit 1
fi
echo "installed into $prefix, ran, and removed again"
