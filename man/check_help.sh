#!/bin/sh
# Checks that a program's --help and its manual page name the same long
# options: every --word in the --help texts (the program's, and each
# command's that its list of commands names) must be in the page's OPTIONS
# section, and every --word of that section in those texts. Each command must
# be in the page's SYNOPSIS too. The --quiet line, once worded two ways, must
# say in the page what it says in --help; otherwise only long options are
# compared, so the wording and layout of either side may change.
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
awk '/^Commands:$/ { listed = 1; next } /^$/ { listed = 0 } listed { print $1 }' "$work/help" > "$work/commands"
for command in $(cat "$work/commands"); do
  "$program" "$command" --help >> "$work/help" ||
    { echo "FAIL: $program $command --help failed" >&2; exit 1; }
done
long_options < "$work/help" > "$work/from_help"

"$mandoc" -Tascii "$page" | sed 's/.\x08//g' > "$work/page"
awk '/^[A-Z][A-Z ]*$/ { in_options = ($0 == "OPTIONS"); next } in_options' "$work/page" \
  > "$work/options"
[ -s "$work/options" ] || { echo "FAIL: $page has no OPTIONS section" >&2; exit 1; }
long_options < "$work/options" > "$work/from_page"

name=$(basename "$program")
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
# The help line of --quiet, joined, and the page's, each without the case of
# its first letter and its full stop.
flat() { tr -s ' \n' '  ' | sed -E 's/^ +//; s/ +$//; s/\.$//' | tr '[:upper:]' '[:lower:]'; }
help_quiet=$(awk '/^  -q, --quiet/ { sub(/^  -q, --quiet +/, ""); print; more = 1; next }
                  more && /^                    / { print; next } more { exit }' "$work/help" | flat)
page_quiet=$(awk '/^ *-q, --quiet$/ { more = 1; next } more && /^ *$/ { exit } more { print }
                  more && /^ *-/ { exit }' "$work/options" | flat)
if [ -n "$help_quiet" ] && [ "$help_quiet" != "$page_quiet" ]; then
  echo "FAIL: --quiet is '$help_quiet' in '$name --help' but '$page_quiet' in $page" >&2
  status=1
fi
[ $status -eq 0 ] &&
  echo "$name: $(wc -l < "$work/from_help") long options and $(wc -l < "$work/commands") commands agree"
exit $status
