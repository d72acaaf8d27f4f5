#!/bin/sh
# Checks that a program's --help and its manual page name the same long
# options: every --word in the --help text must be in the page's OPTIONS
# section, and every --word of that section in the --help text. Only long
# options are compared, so the wording and layout of either side may change.
# A command that --help shows as "PROG COMMAND ..." must be in the page's
# SYNOPSIS too.
#
#   check_help.sh PROGRAM PAGE MANDOC
set -eu

program=$1
page=$2
mandoc=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

long_options() {
  grep -oE -- '--[a-z][a-z0-9-]*' | sort -u
}

"$program" --help > "$work/help" || { echo "FAIL: $program --help failed" >&2; exit 1; }
long_options < "$work/help" > "$work/from_help"

"$mandoc" -Tascii "$page" | sed 's/.\x08//g' > "$work/page"
awk '/^[A-Z][A-Z ]*$/ { in_options = ($0 == "OPTIONS"); next } in_options' "$work/page" \
  > "$work/options"
[ -s "$work/options" ] || { echo "FAIL: $page has no OPTIONS section" >&2; exit 1; }
long_options < "$work/options" > "$work/from_page"

name=$(basename "$program")
sed -nE "s/^ *((Usage|usage|or):? +)?$name ([a-z]+)( .*)?\$/\\3/p" "$work/help" | sort -u > "$work/commands"
awk '/^[A-Z][A-Z ]*$/ { in_synopsis = ($0 == "SYNOPSIS"); next } in_synopsis' "$work/page" \
  > "$work/synopsis"

status=0
for command in $(cat "$work/commands"); do
  grep -qE "^ *$name $command( |\$)" "$work/synopsis" || {
    echo "FAIL: '$name $command' is in '$name --help' but not in the SYNOPSIS of $page" >&2
    status=1
  }
done
for option in $(comm -23 "$work/from_help" "$work/from_page"); do
  echo "FAIL: $option is in '$name --help' but not in the OPTIONS of $page" >&2
  status=1
done
for option in $(comm -13 "$work/from_help" "$work/from_page"); do
  echo "FAIL: $option is in the OPTIONS of $page but not in '$name --help'" >&2
  status=1
done
[ $status -eq 0 ] &&
  echo "$name: $(wc -l < "$work/from_help") long options and $(wc -l < "$work/commands") commands agree"
exit $status
