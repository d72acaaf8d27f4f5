#!/bin/bash
# One end-to-end case of PLANET.COM, run in DOSBox without a window or sound
# and judged by the files it leaves, since DOSBox itself ends with status 0
# whatever the program did.
#
#   dosbox_case.sh frame DIR SEED RADIUS PHI THETA TURN
#       makes TALU.DAT with mapgen and GUSH.DAT with viewgen, runs
#       "PLANET /DUMP TURN" and compares DUMP.BIN with expected_dump's
#   dosbox_case.sh start DIR SEED RADIUS PHI THETA TURN "OPTIONS" ["KEYS"]
#       as frame, but runs "PLANET OPTIONS" (@ in them standing for the
#       turn), KEYS.COM having typed KEYS before; SNAP.COM writes what the
#       screen shows once PLANET first waits for a key, which must be the
#       frame "PLANET /DUMP TURN" writes in the same DOSBox and
#       expected_dump's
#   dosbox_case.sh import DIR SEED RADIUS TURN
#       as frame, with the map imported by planetview from the colour
#       picture of the seed's map, so that PLANET shows a map made from a
#       picture
#   dosbox_case.sh blank DIR
#       a gush of four empty plane codes must give a DUMP.BIN of colour 0
#   dosbox_case.sh refuse DIR KIND
#       a missing or malformed file must give its message, errorlevel 1 and
#       no DUMP.BIN; KIND is no-map, no-gush, short-map, long-map,
#       low-class and high-class (a map byte 0 or 81), short-gush,
#       bad-radius, bad-entry, end-entry (entry 3 landing on the end of the
#       file), head-entry (entry 0 landing in the header), bad-code (a plane
#       code holding a byte that begins no gush instruction), bad-turn (a
#       command line asking for turn 256), bad-switch, bad-start-turn
#       (/TURN 256), dump-and-turn, turn-and-dump (/DUMP and /TURN
#       together, in either order) or pause-word (/PAUSED)
#   dosbox_case.sh help DIR
#       "PLANET /?" must list the keys and end with errorlevel 0
#   dosbox_case.sh keys DIR "WORDS"
#       KEYS.COM types WORDS (see keys.asm), then the animation must end by
#       itself with errorlevel 0, having taken every key
#
# The programs come from the environment: DOSBOX, PLANET_COM, KEYS_COM and,
# for frame, start and import, MAPGEN, VIEWGEN and EXPECTED_DUMP (PLANETVIEW
# for import, SNAP_COM for start). DOSBOX_TIMEOUT (seconds, default 60) bounds a DOSBox that never
# returns; one that ignores the SIGTERM then is killed 5 s later.
set -u

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mode=$1
dir=$2
shift 2
rm -rf "$dir" && mkdir -p "$dir/c" || fail "cannot make $dir"
drive="$dir/c"
cp "$PLANET_COM" "$drive/PLANET.COM" || fail "cannot copy $PLANET_COM"
cp "$KEYS_COM" "$drive/KEYS.COM" || fail "cannot copy $KEYS_COM"
if [ "$mode" = start ]; then
  cp "$SNAP_COM" "$drive/SNAP.COM" || fail "cannot copy $SNAP_COM"
fi

cp "$(dirname "$0")/dosbox.conf" "$dir/dosbox.conf"

# A map all of class 1 and a gush of four empty plane codes: each entry jumps
# to its own RETF.
write_blank_files() {
  head -c 32768 /dev/zero | tr '\0' '\1' > "$drive/TALU.DAT"
  printf '\004\351\011\000\351\007\000\351\005\000\351\003\000\313\313\313\313' > "$drive/GUSH.DAT"
}

# Overwrites one byte of a file, given in octal.
poke() {
  printf "\\$3" | dd of="$1" bs=1 seek="$2" count=1 conv=notrunc status=none
}

# Runs "PLANET args" with its standard output in OUT.TXT and leaves the word
# PASSED or FAILED, by its errorlevel, in PASSED.TXT or FAILED.TXT. The
# shell creates the file of a redirection even when the IF is false, so each
# word needs a file of its own. DOS commands in the arrays before and after
# run before and after it.
before=()
after=()
run_planet() {
  local commands=()
  local command
  for command in "${before[@]}" "PLANET $* > OUT.TXT" \
      "if not errorlevel 1 echo PASSED> PASSED.TXT" \
      "if errorlevel 1 echo FAILED> FAILED.TXT" "${after[@]}" exit; do
    commands+=(-c "$command")
  done
  HOME="$dir" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -k 5 "${DOSBOX_TIMEOUT:-60}" "$DOSBOX" -conf "$dir/dosbox.conf" -noconsole \
    -c "mount c \"$drive\"" -c "c:" "${commands[@]}" > "$dir/dosbox.log" 2>&1
  local status=$?
  # 124: ended by SIGTERM at the limit; 137: it ignored that and was killed 5 s later.
  [ $status -eq 124 ] || [ $status -eq 137 ] &&
    fail "DOSBox did not finish within ${DOSBOX_TIMEOUT:-60} s"
  [ $status -eq 0 ] || fail "DOSBox ended with status $status (see $dir/dosbox.log)"
  [ -f "$drive/FAILED.TXT" ] || fail "PLANET did not return to the DOS prompt"
}

result() {
  cat "$drive/PASSED.TXT" "$drive/FAILED.TXT" | tr -d '\r\n '
}

expect_dump() {
  [ "$(result)" = PASSED ] || fail "PLANET failed: $(tr -d '\r' < "$drive/OUT.TXT")"
  [ -f "$drive/DUMP.BIN" ] || fail "no DUMP.BIN"
  if ! cmp -s "$drive/DUMP.BIN" "$1"; then
    echo "DUMP.BIN ($(stat -c %s "$drive/DUMP.BIN") bytes) differs from $1; first differences" \
         "(offset, got, wanted, octal):" >&2
    cmp -l "$drive/DUMP.BIN" "$1" 2>&1 | head -n 10 >&2
    fail "wrong frame"
  fi
}

# The map of SEED and the gush of RADIUS PHI THETA in the drive, and
# expected_dump's frame of TURN in expected.bin.
make_view() {
  local seed=$1 radius=$2 phi=$3 theta=$4 turn=$5
  "$MAPGEN" --seed "$seed" -o "$drive/TALU.DAT" > "$dir/mapgen.log" 2>&1 ||
    fail "mapgen failed (see $dir/mapgen.log)"
  "$VIEWGEN" --radius "$radius" --phi "$phi" --theta "$theta" -o "$drive/GUSH.DAT" \
    > "$dir/viewgen.log" 2>&1 < /dev/null || fail "viewgen failed (see $dir/viewgen.log)"
  "$EXPECTED_DUMP" "$drive/TALU.DAT" "$drive/GUSH.DAT" "$turn" "$dir/expected.bin" ||
    fail "expected_dump failed"
}

case $mode in
  frame)
    [ $# -eq 5 ] || fail "frame needs SEED RADIUS PHI THETA TURN"
    make_view "$@"
    run_planet /DUMP "$5"
    expect_dump "$dir/expected.bin"
    ;;
  start)
    [ $# -eq 6 ] || [ $# -eq 7 ] || fail "start needs SEED RADIUS PHI THETA TURN OPTIONS [KEYS]"
    make_view "$1" "$2" "$3" "$4" "$5"
    turn=$5 options=${6//@/$5}
    before=(SNAP)
    [ $# -eq 7 ] && before+=("KEYS $7")
    after=("PLANET /DUMP $turn > DUMPOUT.TXT")
    # shellcheck disable=SC2086
    run_planet $options
    [ "$(result)" = PASSED ] || fail "PLANET $options failed: $(tr -d '\r' < "$drive/OUT.TXT")"
    [ -f "$drive/SHOWN.BIN" ] || fail "PLANET $options never waited for a key"
    expect_dump "$dir/expected.bin"
    cmp -s "$drive/SHOWN.BIN" "$drive/DUMP.BIN" || {
      cmp -l "$drive/SHOWN.BIN" "$drive/DUMP.BIN" 2>&1 | head -n 10 >&2
      fail "PLANET $options shows another frame than PLANET /DUMP $turn writes"
    }
    ;;
  import)
    [ $# -eq 3 ] || fail "import needs SEED RADIUS TURN"
    seed=$1 radius=$2 turn=$3
    "$MAPGEN" --seed "$seed" -q -o "$dir/seed.dat" > "$dir/mapgen.log" 2>&1 ||
      fail "mapgen failed (see $dir/mapgen.log)"
    "$PLANETVIEW" map "$dir/seed.dat" -q -o "$dir/picture.png" > "$dir/planetview.log" 2>&1 ||
      fail "planetview map failed (see $dir/planetview.log)"
    "$PLANETVIEW" import "$dir/picture.png" -q -o "$drive/TALU.DAT" >> "$dir/planetview.log" 2>&1 ||
      fail "planetview import failed (see $dir/planetview.log)"
    "$VIEWGEN" --radius "$radius" --phi 20 --theta -30 -q -o "$drive/GUSH.DAT" > "$dir/viewgen.log" 2>&1 < /dev/null ||
      fail "viewgen failed (see $dir/viewgen.log)"
    "$EXPECTED_DUMP" "$drive/TALU.DAT" "$drive/GUSH.DAT" "$turn" "$dir/expected.bin" ||
      fail "expected_dump failed"
    run_planet /DUMP "$turn"
    expect_dump "$dir/expected.bin"
    ;;
  blank)
    write_blank_files
    run_planet /DUMP 0
    head -c 64000 /dev/zero > "$dir/expected.bin"
    expect_dump "$dir/expected.bin"
    ;;
  refuse)
    [ $# -eq 1 ] || fail "refuse needs KIND"
    write_blank_files
    arguments="/DUMP 0"
    case $1 in
      no-map)     rm "$drive/TALU.DAT"; message="ERROR: Cannot open TALU.DAT" ;;
      no-gush)    rm "$drive/GUSH.DAT"; message="ERROR: Cannot open GUSH.DAT" ;;
      short-map)  truncate -s 32767 "$drive/TALU.DAT"; message="ERROR: TALU.DAT is not 32768 bytes long" ;;
      long-map)   truncate -s 32769 "$drive/TALU.DAT"; message="ERROR: TALU.DAT is not 32768 bytes long" ;;
      low-class)  poke "$drive/TALU.DAT" 32767 000; message="ERROR: TALU.DAT holds a byte that is no height class" ;;
      high-class) poke "$drive/TALU.DAT" 0 121; message="ERROR: TALU.DAT holds a byte that is no height class" ;;
      short-gush) truncate -s 16 "$drive/GUSH.DAT"; message="ERROR: GUSH.DAT is too short" ;;
      bad-radius) poke "$drive/GUSH.DAT" 0 006; message="ERROR: GUSH.DAT has a bad radius" ;;
      bad-entry)  poke "$drive/GUSH.DAT" 11 177; message="ERROR: GUSH.DAT has a bad entry table" ;;
      end-entry)  poke "$drive/GUSH.DAT" 11 004; message="ERROR: GUSH.DAT has a bad entry table" ;;
      head-entry) poke "$drive/GUSH.DAT" 2 001; message="ERROR: GUSH.DAT has a bad entry table" ;;
      bad-code)   poke "$drive/GUSH.DAT" 14 220; message="ERROR: GUSH.DAT holds code that is no gush" ;;
      bad-turn)   arguments="/DUMP 256"; message="Usage: PLANET [/TURN n] [/PAUSE] | /DUMP n" ;;
      bad-switch) arguments="/?X"; message="Usage: PLANET [/TURN n] [/PAUSE] | /DUMP n" ;;
      bad-start-turn) arguments="/PAUSE /TURN 256"; message="Usage: PLANET [/TURN n] [/PAUSE]" ;;
      dump-and-turn)  arguments="/DUMP 0 /TURN 1"; message="Usage: PLANET [/TURN n] [/PAUSE]" ;;
      turn-and-dump)  arguments="/TURN 1 /DUMP 0"; message="Usage: PLANET [/TURN n] [/PAUSE]" ;;
      pause-word)     arguments="/PAUSED"; message="Usage: PLANET [/TURN n] [/PAUSE]" ;;
      *)          fail "unknown kind $1" ;;
    esac
    run_planet $arguments
    [ "$(result)" = FAILED ] || fail "PLANET ended with errorlevel 0"
    [ -f "$drive/DUMP.BIN" ] && fail "PLANET wrote DUMP.BIN"
    grep -qF "$message" "$drive/OUT.TXT" ||
      fail "PLANET said '$(tr -d '\r' < "$drive/OUT.TXT")', not '$message'"
    ;;
  help)
    write_blank_files
    run_planet "/?"
    [ "$(result)" = PASSED ] || fail "PLANET /? ended with errorlevel 1"
    [ -f "$drive/DUMP.BIN" ] && fail "PLANET wrote DUMP.BIN"
    for line in "Usage: PLANET [/TURN n] [/PAUSE] | /DUMP n" "/TURN n  starts turned by n columns" \
        "/PAUSE   starts paused" "Space    pause, and go on" "Left     spin westward" \
        "Right    spin eastward" "+ and -  more or fewer columns a frame (1 to 8" \
        "Esc, Q   quit" "any other key is ignored"; do
      grep -qF "$line" "$drive/OUT.TXT" || fail "PLANET /? does not say '$line'"
    done
    ;;
  keys)
    [ $# -eq 1 ] || fail "keys needs WORDS"
    write_blank_files
    # KEYS without words sets errorlevel 1 while a key is left in the buffer.
    before=("KEYS $1" "if errorlevel 1 echo TYPING> TYPING.TXT")
    after=(KEYS "if errorlevel 1 echo LEFT> LEFT.TXT")
    run_planet
    [ -s "$drive/TYPING.TXT" ] && fail "KEYS could not type '$1'"
    [ "$(result)" = PASSED ] || fail "PLANET ended with errorlevel 1: $(tr -d '\r' < "$drive/OUT.TXT")"
    [ -s "$drive/LEFT.TXT" ] && fail "PLANET ended before it took every key of '$1'"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
echo "ok"
