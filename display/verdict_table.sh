#!/bin/bash
# Holds PLANET.COM's verdict on damaged gushes to planetview's: every gush of
# a table (see damaged_gushes.cpp) is judged by "planetview dump",
# then all of them by "PLANET /DUMP 0" in one DOSBox run, a batch file going
# from folder to folder and keeping each errorlevel. PLANET must refuse
# exactly the gushes planetview refuses, each with one line naming GUSH.DAT
# and no DUMP.BIN, and draw each gush planetview accepts as planetview does.
#
#   verdict_table.sh PART DIR      PART: cut, front, back or special
#
# The programs come from the environment: DOSBOX, PLANET_COM, MAPGEN,
# VIEWGEN, PLANETVIEW and DAMAGED_GUSHES. DOSBOX_TIMEOUT
# (seconds, default 60) bounds the DOSBox run; a DOSBox that ignores the
# SIGTERM then is killed 5 s later.
set -u

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -eq 2 ] || fail "usage: verdict_table.sh cut|front|back|special DIR"
part=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir/c" || fail "cannot make $dir"
drive="$dir/c"
cp "$PLANET_COM" "$drive/PLANET.COM" || fail "cannot copy $PLANET_COM"
"$MAPGEN" --seed 7 -q -o "$dir/TALU.DAT" > "$dir/mapgen.log" 2>&1 ||
  fail "mapgen failed (see $dir/mapgen.log)"

# The damaged gushes start from a radius-4 view at an angle, so that every
# plane holds pairs and singles.
if [ "$part" = special ]; then
  "$DAMAGED_GUSHES" special "$drive" > "$dir/cases.txt" || fail "damaged_gushes failed"
else
  "$VIEWGEN" --radius 4 --phi 20 --theta 10 -o "$dir/base.dat" > "$dir/viewgen.log" 2>&1 \
    < /dev/null || fail "viewgen failed (see $dir/viewgen.log)"
  "$DAMAGED_GUSHES" "$part" "$dir/base.dat" "$drive" > "$dir/cases.txt" ||
    fail "damaged_gushes failed"
fi

batch=()
: > "$dir/planetview.txt"
while read -r name what; do
  ln "$dir/TALU.DAT" "$drive/$name/TALU.DAT" || fail "cannot link TALU.DAT into $name"
  "$PLANETVIEW" dump "$drive/$name/GUSH.DAT" > /dev/null 2>&1 < /dev/null
  status=$?
  [ $status -le 1 ] || fail "planetview dump ended with status $status on $name ($what)"
  echo "$name $status" >> "$dir/planetview.txt"
  # A redirection makes its file even when the IF is false: one file a word.
  batch+=("cd \\$name" "\\PLANET /DUMP 0 > OUT.TXT"
          "if not errorlevel 1 echo PASSED> PASSED.TXT" "if errorlevel 1 echo FAILED> FAILED.TXT")
done < "$dir/cases.txt"
[ ${#batch[@]} -gt 0 ] || fail "no cases"
batch+=("cd \\" "echo DONE> DONE.TXT" "exit")
printf '%s\r\n' "${batch[@]}" > "$drive/RUN.BAT"

cp "$(dirname "$0")/dosbox.conf" "$dir/dosbox.conf"

HOME="$dir" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 "${DOSBOX_TIMEOUT:-60}" "$DOSBOX" -conf "$dir/dosbox.conf" -noconsole \
  -c "mount c \"$drive\"" -c "c:" -c "RUN.BAT" > "$dir/dosbox.log" 2>&1
status=$?
# 124: ended by SIGTERM at the limit; 137: it ignored that and was killed.
[ $status -eq 124 ] || [ $status -eq 137 ] &&
  fail "DOSBox did not finish within ${DOSBOX_TIMEOUT:-60} s (a gush that hangs PLANET?)"
[ $status -eq 0 ] || fail "DOSBox ended with status $status (see $dir/dosbox.log)"
[ -s "$drive/DONE.TXT" ] || fail "the batch did not come to its end (a gush that stops PLANET?)"

"$DAMAGED_GUSHES" judge "$drive" "$dir/TALU.DAT" "$dir/planetview.txt" > "$dir/judged.txt"
status=$?
sed "s/^/$part: /" "$dir/judged.txt"
[ $status -eq 0 ] ||
  fail "PLANET and planetview disagree (see $dir/cases.txt for what each case is)"
echo ok
