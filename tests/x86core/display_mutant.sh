#!/bin/sh
# Shows that the display-core tests catch a fault in the display's page
# logic: makes a copy of planet.asm with one line taken out, assembles it
# and runs the tests on it. Succeeds when they fail, and prints the checks
# that failed.
#
#   display_mutant.sh MUTANT PLANET_ASM INCLUDE_DIR NASM TEST_BINARY WORK_DIR
#
# MUTANT is one of
#   shown-never-recorded   hand_over never notes the page on the screen
#   retrace-never-awaited  hand_over never waits for the retrace
#   time-never-reset       hand_over never restarts the time since hand-over
set -eu

if [ $# -ne 6 ]; then
  echo "usage: display_mutant.sh MUTANT PLANET_ASM INCLUDE_DIR NASM TEST_BINARY WORK_DIR" >&2
  exit 2
fi
mutant=$1 planet_asm=$2 include_dir=$3 nasm=$4 test_binary=$5 work=$6

case $mutant in
  shown-never-recorded) line='mov[[:space:]]*\[shown_page\],[[:space:]]*al$' ;;
  retrace-never-awaited) line='call[[:space:]]*wait_retrace_start$' ;;
  time-never-reset) line='mov[[:space:]]*word[[:space:]]*\[since_handed\],[[:space:]]*0$' ;;
  *) echo "display_mutant.sh: no mutant $mutant" >&2; exit 2 ;;
esac

rm -rf "$work"
mkdir -p "$work"
matches=$(grep -c "^[[:space:]]*$line" "$planet_asm" || true)
if [ "$matches" -ne 1 ]; then
  echo "display_mutant.sh: $matches lines of planet.asm match the mutant's line, not 1" >&2
  exit 2
fi
sed "/^[[:space:]]*$line/d" "$planet_asm" > "$work/planet.asm"
echo "$mutant: taken out of planet.asm:"
diff "$planet_asm" "$work/planet.asm" || true
"$nasm" -f bin -I"$include_dir/" -o "$work/PLANET.COM" "$work/planet.asm"

status=0
PLANET_COM="$work/PLANET.COM" "$test_binary" --gtest_brief=1 > "$work/tests.log" 2>&1 || status=$?
if [ $status -eq 0 ]; then
  echo "$mutant: survived, every display-core test passed"
  exit 1
fi
if [ $status -ne 1 ]; then
  cat "$work/tests.log"
  echo "$mutant: the tests ended with status $status, not with failures"
  exit 1
fi
echo "$mutant: caught; the failures:"
grep -A2 'Failure$' "$work/tests.log" |
  grep -v -e 'Failure$' -e '^--$' -e '^Expected equality' -e '^The difference between' || true
grep '^\[  FAILED  \]' "$work/tests.log" | sed 's/, where GetParam.*//' | sort -u
