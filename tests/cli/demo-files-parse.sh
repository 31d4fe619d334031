#!/bin/sh
# quillet-script --output-dir on the demo database with the select procedure
# and scope_identity() on: one file per table of the list, each holding its
# select procedure, and each parsing as Transact-SQL exactly when the command
# did not warn that the table's procedures will not compile. Exits 77 when
# the parser is not installed (tools/install-deps).
#
#   demo-files-parse.sh QUILLET_SCRIPT CHECK_TSQL WORK_DIR
set -eu
script=$1 check=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
"$script" -ADemo --list >"$work/list"
"$script" -ADemo --all --select=on --scope-identity=on --output-dir="$work/out" 2>"$work/warnings"
[ "$(ls -A "$work/out" | wc -l)" -eq "$(wc -l <"$work/list")" ] || { echo "not one file per table" >&2; exit 1; }
failed=0
while IFS= read -r table; do
  file="$work/out/$table.sql"
  [ -f "$file" ] || { echo "no file for $table" >&2; failed=1; continue; }
  grep -q "^create procedure Sel$table" "$file" || { echo "no select procedure in $file" >&2; failed=1; }
  grep -q "^  return scope_identity()" "$file" || { echo "no scope_identity() in $file" >&2; failed=1; }
  status=0
  "$check" "$file" >"$work/$table.parse" || status=$?
  [ "$status" -ne 77 ] || exit 77
  if grep -q "warning: $table: .*will not compile" "$work/warnings"; then
    [ "$status" -ne 0 ] || { echo "$table parses although its procedures will not compile" >&2; failed=1; }
  else
    [ "$status" -eq 0 ] || { echo "$table does not parse:" >&2; cat "$work/$table.parse" >&2; failed=1; }
  fi
done <"$work/list"
exit $failed
