#!/bin/sh
# quillet-script on the demo database in each script style, with the
# procedures in their tables' schema ([dbo] on SQLite) and set nocount on:
# the styles that keep grants drop nothing, every procedure opens with its
# style's line and its nocount, and the tables whose procedures the command
# did not warn about parse as Transact-SQL, one script per style. Exits 77
# when the parser is not installed (tools/install-deps).
#
#   demo-styles-parse.sh QUILLET_SCRIPT CHECK_TSQL WORK_DIR
set -eu
script=$1 check=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
"$script" -ADemo --list >"$work/list"
failed=0
fail() { echo "$*" >&2; failed=1; }

# The whole demo to standard output, as a user runs it.
"$script" -ADemo --all --style=create-or-alter --schema-procedures=on --nocount=on >"$work/all.sql" 2>/dev/null
! grep -qi "drop procedure" "$work/all.sql" || fail "create-or-alter drops a procedure"
[ "$(grep -c '^create or alter procedure \[dbo\]\.' "$work/all.sql")" -eq $((3 * $(wc -l <"$work/list"))) ] ||
  fail "not three create or alter procedures per table"

for style in classic create-or-alter create-then-alter; do
  case $style in
    classic) head='create procedure [dbo].[Ins' ;;
    create-or-alter) head='create or alter procedure [dbo].[Ins' ;;
    create-then-alter) head='alter procedure [dbo].[Ins' ;;
  esac
  "$script" -ADemo --all --style=$style --schema-procedures=on --nocount=on --concurrency=on \
    --output-dir="$work/$style" 2>"$work/$style.warnings"
  : >"$work/$style.sql"
  while IFS= read -r table; do
    file="$work/$style/$table.sql"
    [ -f "$file" ] || { fail "$style: no file for $table"; continue; }
    grep -qF "$head$table]" "$file" || fail "$style: $table has no line $head$table]"
    [ "$(grep -c '^  set nocount on;' "$file")" -eq 3 ] || fail "$style: $table has not three set nocount on"
    if [ $style = classic ]; then
      grep -q "^  drop procedure \[dbo\]\.\[Del$table\]" "$file" || fail "classic: $table drops no procedure"
    else
      ! grep -qi "drop procedure" "$file" || fail "$style: $table drops a procedure"
    fi
    grep -q "warning: $table: .*will not compile" "$work/$style.warnings" || cat "$file" >>"$work/$style.sql"
  done <"$work/list"
  status=0
  "$check" "$work/$style.sql" >"$work/$style.parse" || status=$?
  [ "$status" -ne 77 ] || exit 77
  [ "$status" -eq 0 ] || { fail "$style does not parse:"; cat "$work/$style.parse" >&2; }
done
exit $failed
