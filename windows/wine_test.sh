#!/usr/bin/env bash
# The Windows tools tested under Wine: wine_test.sh CASE.
#
# "start" makes a fresh Wine prefix in a scratch folder of the user who runs
# the tests and keeps one Wine server running for it; "stop" ends the server
# and removes the folder; WINE_STATE names the file that carries the prefix
# from one to the other. Every other case runs the tools in scratch folders,
# most of them side by side with the same tools built for Linux: the same
# status, the same files byte for byte, and the same console lines with CR LF
# line ends, as a text-mode console writes them.
#
# From the environment: WINE, WINESERVER, WINE_STATE, MAPGEN_EXE, VIEWGEN_EXE,
# FILE_TEST_EXE, MAPGEN_LINUX, VIEWGEN_LINUX, HARD_CASES; OBJDUMP for "static"; CPACK, CPACK_CONFIG,
# PLANET_COM (empty when the zip goes without it), ZIP_LICENCE and VERSION for "zip".
set -euo pipefail

export WINEDEBUG=-all
# No prompts to install the .NET and HTML runtimes, which the tools never
# use, and no menu entries for the prefix in the user's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

use_prefix() {
  WINEPREFIX=$(cat "$WINE_STATE")
  export WINEPREFIX
  [ -d "$WINEPREFIX/drive_c" ] || { echo "no Wine prefix: run the windows_wine_start test first" >&2; exit 1; }
}

start_wine() {
  local scratch
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/planet-wine.XXXXXX")
  export WINEPREFIX=$scratch/prefix
  echo "$WINEPREFIX" >"$WINE_STATE"
  mkdir "$WINEPREFIX"
  "$WINESERVER" -p </dev/null >/dev/null 2>&1
  "$WINE" wineboot --init >/dev/null 2>&1
  [ -d "$WINEPREFIX/drive_c" ] || { echo "wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
}

stop_wine() {
  [ -f "$WINE_STATE" ] || return 0
  WINEPREFIX=$(cat "$WINE_STATE")
  export WINEPREFIX
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  rm -rf "$(dirname "$WINEPREFIX")" "$WINE_STATE"
}

# A scratch folder for one case, with a folder for each system's runs.
box=
open_box() {
  [ -z "$box" ] || rm -rf "$box"
  box=$(mktemp -d "${TMPDIR:-/tmp}/planet-windows.XXXXXX")
  mkdir "$box/linux" "$box/windows"
}
trap '[ -z "$box" ] || rm -rf "$box"' EXIT

# run SYSTEM TOOL INPUT ARGS...: runs the tool of that system (linux or
# windows) in its folder, its input through a pipe; the status goes to
# $box/SYSTEM.status, the streams to $box/SYSTEM.out and $box/SYSTEM.err.
run() {
  local system=$1 tool=$2 input=$3
  shift 3
  local program
  case $system/$tool in
    linux/mapgen) program=("$MAPGEN_LINUX") ;;
    linux/viewgen) program=("$VIEWGEN_LINUX") ;;
    windows/mapgen) program=("$WINE" "$MAPGEN_EXE") ;;
    windows/viewgen) program=("$WINE" "$VIEWGEN_EXE") ;;
  esac
  local status=0
  (cd "$box/$system" && printf '%s' "$input" | "${program[@]}" "$@" >"$box/$system.out" 2>"$box/$system.err") ||
    status=$?
  echo "$status" >"$box/$system.status"
}

crlf() { perl -pe 's/\n/\r\n/g' "$1"; }

# same TOOL INPUT ARGS...: runs both builds and compares what they did.
same() {
  local tool=$1 input=$2
  shift 2
  local what="$tool $*"
  run linux "$tool" "$input" "$@"
  run windows "$tool" "$input" "$@"
  cmp -s "$box/linux.status" "$box/windows.status" ||
    fail "$what: status $(cat "$box/windows.status") on Windows, $(cat "$box/linux.status") on Linux"
  cmp -s <(crlf "$box/linux.out") "$box/windows.out" ||
    fail "$what: standard output differs: $(diff <(crlf "$box/linux.out" | od -c) <(od -c "$box/windows.out") | head -5)"
  cmp -s <(crlf "$box/linux.err") "$box/windows.err" ||
    fail "$what: standard error differs: '$(cat "$box/windows.err")' against '$(cat "$box/linux.err")'"
  diff -r "$box/linux" "$box/windows" >/dev/null ||
    fail "$what: the folders differ: $(diff -r "$box/linux" "$box/windows" | head -3)"
}

expect_status() {
  local want=$1 what=$2
  [ "$(cat "$box/windows.status")" = "$want" ] ||
    fail "$what: status $(cat "$box/windows.status"), not $want ($(cat "$box/windows.err"))"
}

expect_err() {
  local want=$1 what=$2
  [ "$(cat "$box/windows.err")" = "$(printf '%s\r\n' "$want")" ] ||
    fail "$what: standard error '$(cat "$box/windows.err")', not '$want'"
}

# The files a folder holds, one a line.
listing() { (cd "$1" && find . -mindepth 1 | sort); }

# Only DLLs that come with every Windows.
case_static() {
  local exe dll
  for exe in "$MAPGEN_EXE" "$VIEWGEN_EXE"; do
    while read -r dll; do
      case ${dll,,} in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll) ;;
        *) fail "$(basename "$exe") needs $dll" ;;
      esac
    done < <("$OBJDUMP" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  done
}

# The zip holds the programs, the display and the texts, and nothing else.
case_zip() {
  open_box
  "$CPACK" -G ZIP --config "$CPACK_CONFIG" -B "$box/package" >"$box/cpack.log" 2>&1 ||
    { fail "cpack: $(cat "$box/cpack.log")"; return; }
  local zip want
  zip=$box/package/planet-tools-$VERSION-windows.zip
  [ -f "$zip" ] || { fail "no $(basename "$zip") among: $(ls "$box/package")"; return; }
  want="DOSBOX.TXT PLANET.TXT README.TXT mapgen.exe viewgen.exe"
  [ -z "$PLANET_COM" ] || want+=" PLANET.COM"
  [ "$ZIP_LICENCE" = 0 ] || want+=" LICENSE.TXT"
  local listed
  listed=$("$CMAKE" -E tar tf "$zip" | sed 's|^[^/]*/||' | grep -v '/$' | sort | tr '\n' ' ')
  [ "$listed" = "$(tr ' ' '\n' <<<"$want" | sort | tr '\n' ' ')" ] || fail "the zip holds $listed, not $want"
  mkdir "$box/unzipped"
  (cd "$box/unzipped" && "$CMAKE" -E tar xf "$zip")
  local top
  top=$(echo "$box"/unzipped/*)
  [ -z "$PLANET_COM" ] || cmp -s "$PLANET_COM" "$top/PLANET.COM" || fail "the zip's PLANET.COM is not the one built"
  cmp -s "$MAPGEN_EXE" "$top/mapgen.exe" || fail "the zip's mapgen.exe is not the one built"
  grep -q $'^Running the planet display in DOSBox on Windows\r$' "$top/DOSBOX.TXT" || fail "DOSBOX.TXT has no CR LF line ends"
  grep -q $'^The planet tools for Windows\r$' "$top/README.TXT" || fail "README.TXT is not the Windows README in CR LF"
}

# The file module's own checks.
case_file_module() {
  open_box
  local status=0
  (cd "$box/windows" && "$WINE" "$FILE_TEST_EXE" >"$box/windows.out" 2>&1) || status=$?
  cat "$box/windows.out"
  [ "$status" = 0 ] || fail "file_windows_test ended with status $status"
}

case_goldens() {
  local seed view radius phi theta
  for seed in 0 1 65535; do
    open_box
    same mapgen "" --quiet --seed "$seed"
    [ "$(stat -c %s "$box/windows/TALU.DAT")" = 32768 ] || fail "seed $seed: no whole map"
  done
  for view in "4 0 0" "48 20 0" "64 350 -359"; do
    read -r radius phi theta <<<"$view"
    open_box
    same viewgen "" -q --radius "$radius" --phi "$phi" --theta "$theta"
    [ -s "$box/windows/GUSH.DAT" ] || fail "view $view: no gush"
  done
  # A radius fitted to a machine's rate, its line and its gush as on Linux.
  open_box
  same viewgen "" --fit 8088:35 --phi 20 --theta 30
  expect_status 0 "viewgen --fit 8088:35"
  grep -q $'^Fit: the 8088 shows 42.6 frames a second at radius 36\r$' "$box/windows.out" ||
    fail "viewgen --fit 8088:35: no fit line"
  # Not quiet: the progress lines end in a lone CR, the others in CR LF.
  open_box
  same mapgen "" --seed 1 -o map.dat
  grep -q $'   Strike: 10      \rMax: 175   Min: -91      \r\n' "$box/windows.out" ||
    fail "mapgen's progress lines are not as on Linux"
}

case_dialogue() {
  open_box
  same viewgen $'48\n20\n0\n'
  open_box
  same viewgen $'  64 \n\n-45\n 100000\n' -o view.dat
  # Typed on Windows, the answers end in CR LF.
  open_box
  run linux viewgen $'32\n30\n-10\n'
  run windows viewgen $'32\r\n30\r\n-10\r\n'
  expect_status 0 "viewgen with CR LF answers"
  cmp -s <(crlf "$box/linux.out") "$box/windows.out" || fail "viewgen with CR LF answers: other console lines"
  cmp -s "$box/linux/GUSH.DAT" "$box/windows/GUSH.DAT" || fail "viewgen with CR LF answers: another gush"
  # A Ctrl+Z ends the input of a text-mode console, as on DOS.
  open_box
  run linux viewgen $'4\n'
  run windows viewgen $'4\n\x1a0\n0\n'
  expect_status 1 "viewgen with a Ctrl+Z"
  cmp -s <(crlf "$box/linux.err") "$box/windows.err" || fail "viewgen with a Ctrl+Z: '$(cat "$box/windows.err")'"
}

case_bad_input() {
  local words
  local -a cases=(
    "mapgen --seed 70000"
    "mapgen --seed abc"
    "mapgen --seed"
    "mapgen --bogus"
    "mapgen -o"
    "mapgen extra"
    "viewgen --radius x"
    "viewgen --phi"
    "viewgen --bogus"
    "viewgen --output="
    "viewgen --fit 8088:71"
    "viewgen --fit 8086:35 --radius 8"
  )
  for words in "${cases[@]}"; do
    open_box
    # shellcheck disable=SC2086
    same ${words%% *} "" ${words#* }
    expect_status 2 "$words"
    [ -s "$box/windows.err" ] || fail "$words: no message"
  done
  for words in "mapgen --help" "mapgen --version" "viewgen -h" "viewgen --version"; do
    open_box
    # shellcheck disable=SC2086
    same ${words%% *} "" ${words#* }
    expect_status 0 "$words"
  done
  # On Windows "/?" asks for the help, as --help does on Linux.
  for tool in mapgen viewgen; do
    open_box
    run linux "$tool" "" --help
    run windows "$tool" "" "/?"
    expect_status 0 "$tool /?"
    cmp -s <(crlf "$box/linux.out") "$box/windows.out" || fail "$tool /?: not the help: $(head -2 "$box/windows.out")"
  done
  for input in $'abc\n' $'4\n3.5\n' $'4\n0\n'; do
    open_box
    same viewgen "$input"
    expect_status 1 "viewgen answering $(printf '%q' "$input")"
  done
}

case_refusals() {
  local tool target args
  for tool in mapgen viewgen; do
    if [ $tool = mapgen ]; then target=TALU.DAT args=(-q --seed 1); else target=GUSH.DAT args=(-q --radius 4 --phi 0 --theta 0); fi
    # A file without write bits has the read-only attribute under Wine. Run
    # as root, Wine would replace it all the same: the program must refuse.
    open_box
    printf 'an old file that must survive' >"$box/windows/$target"
    chmod 444 "$box/windows/$target"
    run windows $tool "" "${args[@]}"
    expect_status 1 "$tool, read-only $target"
    expect_err "$tool: $target: Permission denied" "$tool, read-only $target"
    [ "$(cat "$box/windows/$target")" = "an old file that must survive" ] || fail "$tool: the read-only $target changed"
    [ "$(listing "$box/windows")" = "./$target" ] || fail "$tool: read-only: left $(listing "$box/windows")"

    # No such folder, and a folder in the way: refused as on Linux, and an
    # old file beside them is left alone.
    open_box
    printf 'old' >"$box/linux/$target"
    printf 'old' >"$box/windows/$target"
    same $tool "" "${args[@]}" -o "nowhere/$target"
    expect_status 1 "$tool, missing folder"
    mkdir "$box/linux/folder" "$box/windows/folder"
    same $tool "" "${args[@]}" -o folder
    expect_status 1 "$tool, a folder in the way"
    [ "$(listing "$box/windows")" = "$(printf './%s\n./folder' "$target")" ] ||
      fail "$tool: refused runs left $(listing "$box/windows")"
  done
}

# A run killed at any moment leaves the old gush or the whole new one. The
# temporary file goes with the killed process, except when the kill falls
# in the instant between its creation and its mark for deletion, or between
# lifting the mark and the move: then it is left beside the target, under
# its own name, and the target is whole all the same.
case_killed() {
  open_box
  run linux viewgen "" -q --radius 64 --phi 30 --theta 40
  local attempt pid wait_step left kept=0
  for attempt in {1..20}; do
    printf 'old' >"$box/windows/GUSH.DAT"
    (cd "$box/windows" && exec "$WINE" "$VIEWGEN_EXE" -q --radius 64 --phi 30 --theta 40 >/dev/null 2>&1) &
    pid=$!
    # A warm run takes some 70 ms: the kill falls anywhere in it or after.
    sleep "0.0$((RANDOM % 10))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # The server closes a killed process's files a moment after it goes.
    for wait_step in {1..5}; do
      [ "$(listing "$box/windows")" = ./GUSH.DAT ] && break
      sleep "0.$wait_step"
    done
    [ "$(cat "$box/windows/GUSH.DAT")" = old ] || cmp -s "$box/linux/GUSH.DAT" "$box/windows/GUSH.DAT" ||
      fail "killed run $attempt left a damaged GUSH.DAT"
    left=$(listing "$box/windows" | grep -v '^\./GUSH\.DAT$' || true)
    if [ -n "$left" ]; then
      grep -qv '^\./\.GUSH\.DAT\.[0-9]*-[0-9]*$' <<<"$left" && fail "killed run $attempt left $left"
      kept=$((kept + 1))
      rm -f "$box/windows"/.GUSH.DAT.*
    fi
  done
  echo "20 killed runs, $kept left their temporary file"
}

# NUL is to Windows what /dev/null is to Linux: written through, not replaced.
case_devices() {
  local words
  for words in "mapgen -q --seed 1" "viewgen -q --radius 8 --phi 0 --theta 0"; do
    open_box
    # shellcheck disable=SC2086
    run linux ${words%% *} "" ${words#* } -o /dev/null
    # shellcheck disable=SC2086
    run windows ${words%% *} "" ${words#* } -o NUL
    expect_status 0 "$words -o NUL"
    cmp -s <(crlf "$box/linux.out") "$box/windows.out" || fail "$words -o NUL: other console lines"
    cmp -s <(crlf "$box/linux.err") "$box/windows.err" || fail "$words -o NUL: '$(cat "$box/windows.err")'"
    [ -z "$(listing "$box/windows")" ] || fail "$words -o NUL left $(listing "$box/windows")"
  done
}

# The seed the clock gives is the one reported, and the map is that seed's.
case_clock_seed() {
  open_box
  local before after seed
  before=$(date +%s)
  run windows mapgen "" -v -q
  after=$(date +%s)
  expect_status 0 "mapgen -v"
  seed=$(sed -n 's/^mapgen: seed \([0-9]*\)\r$/\1/p' "$box/windows.err")
  [ -n "$seed" ] || { fail "mapgen -v reported '$(cat "$box/windows.err")'"; return; }
  local t found=
  for ((t = before; t <= after; ++t)); do
    [ $((t & 0xFFFF)) = "$seed" ] && found=yes
  done
  [ -n "$found" ] || fail "seed $seed is not the low 16 bits of the clock's seconds ($before..$after)"
  run linux mapgen "" -q --seed "$seed"
  cmp -s "$box/linux/TALU.DAT" "$box/windows/TALU.DAT" || fail "the clock-seeded map is not seed $seed's"
}

# File names in other writing systems, through the UTF-8 manifest.
case_names() {
  open_box
  same mapgen "" -q --seed 2 -o "Kartta ääni 地図 карта.DAT"
  same viewgen "" -q --radius 8 --phi 10 --theta 20 -o "Ansicht 視点.DAT"
  [ "$(listing "$box/windows" | wc -l)" = 2 ] || fail "names: the folder holds $(listing "$box/windows")"
}

# Every row of the hard-case table (HARD_CASES) through mapgen.exe and
# viewgen.exe, each file held to the row's SHA-256 of the Linux build's. The
# runs go in one batch file through one cmd.exe: a Wine process start each
# would cost more than the runs.
case_hard_cases() {
  open_box
  local kind a b c d e rows=0
  local -a names=() digests=() what=()
  while read -r kind a b c d e; do
    case $kind in
      view)
        printf 'viewgen.exe -q --radius=%s --phi=%s --theta=%s -o row%d.dat >NUL\r\n' "$a" "$b" "$c" "$rows"
        digests+=("$e")
        ;;
      seed)
        printf 'mapgen.exe -q --seed=%s -o row%d.dat >NUL\r\n' "$a" "$rows"
        digests+=("$b")
        ;;
      *) continue ;;
    esac
    names+=("row$rows.dat")
    what+=("$kind $a $b $c")
    rows=$((rows + 1))
  done <"$HARD_CASES" >"$box/windows/rows.bat"
  cp "$MAPGEN_EXE" "$box/windows/mapgen.exe"
  cp "$VIEWGEN_EXE" "$box/windows/viewgen.exe"
  (cd "$box/windows" && "$WINE" cmd /c rows.bat >"$box/windows.out" 2>"$box/windows.err") ||
    fail "rows.bat: status $? ($(head -c 300 "$box/windows.err"))"
  local i made
  for ((i = 0; i < rows; i++)); do
    made=$(sha256sum "$box/windows/${names[i]}" 2>/dev/null | cut -d' ' -f1 || true)
    [ "$made" = "${digests[i]}" ] || fail "${what[i]}: ${made:-no file} against ${digests[i]}"
  done
  [ "$rows" -gt 0 ] || fail "no rows in $HARD_CASES"
  echo "$rows rows"
}

case=${1:?usage: wine_test.sh start|stop|static|CASE}
case $case in
  start) stop_wine; start_wine ;;
  stop) stop_wine ;;
  static) case_static ;;
  zip) case_zip ;;
  *)
    use_prefix
    "case_$case"
    ;;
esac
if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
