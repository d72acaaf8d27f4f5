#!/bin/sh
# Renders a manual page at 80 columns and checks that every example command
# (a line of the source starting with "$ ") shows on one line, so that a
# reader can copy it whole.
#   check_examples.sh PAGE MANDOC
page=$1
mandoc=$2
rendered=$("$mandoc" -T ascii -O width=80 "$page" | sed 's/^ *//') || exit 1
status=0
list=$(mktemp) || exit 1
grep -E '^(\.Dl )?\$ ' "$page" | sed 's/^\.Dl //; s/\\e$//; s/\\e/\\/g; s/\\-/-/g; s/ *$//' > "$list"
while IFS= read -r example; do
  if ! printf '%s\n' "$rendered" | grep -qxF -- "$example"; then
    if ! printf '%s\n' "$rendered" | grep -qxF -- "$example \\"; then
      echo "FAIL: $page: the example '$example' does not show on one line at 80 columns"
      status=1
    fi
  fi
done < "$list"
rm -f "$list"
exit $status
