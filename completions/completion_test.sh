#!/bin/bash
# Sources the bash completions, as made from the option tables, as
# bash-completion would load them and checks what they offer: options,
# planetview's commands, values and file names. The options offered must be
# the long options each program's (and each command's) --help names, and
# planetview's commands those its --help lists.
#
#   completion_test.sh COMPLETIONS_DIR MAPGEN VIEWGEN PLANETVIEW
set -u

completions=$1
declare -A program_path=([mapgen]=$2 [viewgen]=$3 [planetview]=$4)
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for program in mapgen viewgen planetview; do
  # shellcheck source=/dev/null
  . "$completions/$program" || fail "$completions/$program does not source"
done

# bash would show numbers sorted as words unless the completion asks it not
# to sort; the options it asks for are kept here.
compopt_options=
compopt() { compopt_options+=" $*"; }

# The completion bash would offer for the words given, the last being the
# word under the cursor, as one line in the order given.
offered_as_given() {
  local registered function
  registered=$(complete -p "$1" 2>/dev/null) || { echo "(no completion for $1)"; return; }
  function=${registered#*-F }
  function=${function%% *}
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  compopt_options=
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | paste -sd ' ' -
}

# The same, sorted.
offered() {
  offered_as_given "$@" | tr ' ' '\n' | sort -V | paste -sd ' ' -
}

expect() {
  local want=$1
  shift
  local got
  got=$(offered "$@")
  [ "$got" = "$want" ] || fail "completing '$*': got '$got', want '$want'"
}

long_options_of_help() {
  "${program_path[$1]}" "${@:2}" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -uV | paste -sd ' ' -
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch TALU.DAT GUSH.DAT map.png 'my world.dat'
mkdir saved

# Options, as --help names them.
expect "$(long_options_of_help mapgen)" mapgen --
expect "$(long_options_of_help viewgen)" viewgen --
expect "--seed" mapgen --se
expect "--radius" viewgen --r
expect "--phi" viewgen --p
expect "" mapgen --seed ''
expect "" viewgen --theta ''
expect "4 8 12 16 20 24 28 32 36 40 44 48 52 56 60 64" viewgen --radius ''
# Shown in numeric order, not as words are sorted.
offered_as_given viewgen --radius '' > "$scratch/radius"
got=$(cat "$scratch/radius")
[ "$got" = "4 8 12 16 20 24 28 32 36 40 44 48 52 56 60 64" ] || fail "viewgen --radius offers '$got' in that order"
[[ $compopt_options == *"-o nosort"* ]] || fail "viewgen --radius lets bash sort its numbers ($compopt_options)"
expect "48" viewgen --radius 4 --phi 3 --radius 48

# Output file names, also after --output= and with blanks in a name.
expect "TALU.DAT" mapgen -o TA
expect "GUSH.DAT" viewgen --output G
expect "GUSH.DAT" viewgen --output = G
expect "saved" mapgen -q -o sa
expect "my world.dat" mapgen -o my

# planetview's commands, their own options and their files.
want_commands=$("${program_path[planetview]}" --help |
  awk '/^Commands:$/ { listed = 1; next } /^$/ { listed = 0 } listed { print $1 }' | sort | paste -sd ' ' -)
expect "$want_commands" planetview ''
expect "disc dump" planetview d
expect "--help --version" planetview --
expect "--turn" planetview disc --t
for command in map globe disc spin dump live import; do
  expect "$(long_options_of_help planetview $command)" planetview $command --
done
expect "--code --cycles --help --version" planetview dump --
expect "--heights --help --output --quiet --scale --seed --version --width" planetview map TALU.DAT --
expect "1 2 3 4 5 6 7 8" planetview spin --scale ''
expect "" planetview disc --turn ''
expect "TALU.DAT" planetview disc T
expect "GUSH.DAT" planetview disc TALU.DAT G
expect "map.png my world.dat" planetview map TALU.DAT -o m
expect "" planetview nosuch T
expect "4 8 12 16 20 24 28 32 36 40 44 48 52 56 60 64" planetview live --radius ''
expect "p pagedown pageup period plus" planetview live --keys p
expect "TALU.DAT" planetview live --map T
expect "map.png my world.dat" planetview live --screenshot m
expect "" planetview live T
expect "--help --output --quiet --sea-level --stretch --version" planetview import p.png --
expect "" planetview import --sea-level ''
expect "map.png my world.dat" planetview import -o m
expect "map.png my world.dat" planetview import m

if [ $failures -ne 0 ]; then
  echo "$failures completion checks failed" >&2
  exit 1
fi
echo "all completion checks passed"
