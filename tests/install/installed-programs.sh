#!/usr/bin/env bash
# The programs run from where `cmake --install` put them, as a user would run
# them: the executable's folder read-only, a home of the test's own, no
# display and no alias file named. quillet-script prints its version and the
# demo's script from the installed alias file and database; quillet prints its
# version without a display.
#
#   installed-programs.sh BUILD_DIR VERSION
set -euo pipefail
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
build=$1
version=$2
prefix=$scratch/prefix
home=$scratch/home
install_build "$build" "$prefix"
mkdir -p "$home"

for file in bin/quillet bin/quillet-script share/quillet/Aliases.ini share/quillet/demo.db share/doc/quillet/LICENSE; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
# Nothing beside the programs: an alias or settings file there would win over
# the installed ones.
[ "$(ls "$prefix/bin")" = "$(printf 'quillet\nquillet-script')" ] ||
  fail "bin/ holds more than the two programs: $(ls "$prefix/bin" | tr '\n' ' ')"
cmp -s "$prefix/share/doc/quillet/LICENSE" "$(dirname "$0")/../../LICENSE" || fail "the installed licence differs from LICENSE"

# The executable's folder is read-only. For root, whom permissions do not
# stop, it is a read-only bind mount in a mount namespace of its own.
if [ "$(id -u)" -eq 0 ]; then
  readonly_bin() {
    unshare --mount --propagation private sh -c \
      'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"' sh "$prefix/bin" "$@"
  }
  readonly_bin true 2>/dev/null || skip "root here cannot make a read-only mount (unshare --mount)"
else
  chmod a-w "$prefix/bin"
  readonly_bin() { "$@"; }
fi
if readonly_bin sh -c 'touch "$1/probe"' sh "$prefix/bin" 2>/dev/null; then
  fail "the executable's folder could not be made read-only"
fi

# A user's environment with nothing of the test run's own: no display, no
# alias file, no ODBC configuration; the temporary folder and sanitizer
# settings pass through. The ODBC driver manager makes the user's data
# source file when the program lists data sources, in the home that the
# account database names (not HOME): ODBCINI puts it in the scratch home.
run() {
  readonly_bin env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" ODBCINI="$home/.odbc.ini" \
    LC_ALL=C.UTF-8 ${TMPDIR:+TMPDIR="$TMPDIR"} \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} "$@"
}

out=$(run "$prefix/bin/quillet-script" --version) || fail "quillet-script --version failed"
[ "$(first_line "$out")" = "quillet-script $version" ] || fail "quillet-script --version printed: $out"
out=$(run "$prefix/bin/quillet" --version) || fail "quillet --version failed without a display"
[ "$(first_line "$out")" = "quillet $version" ] || fail "quillet --version printed: $out"

# The demo alias, found without QUILLET_ALIASES, gives the same script as the
# build's own demo database named outright.
run "$prefix/bin/quillet-script" -ADemo --all >"$scratch/installed.sql" 2>"$scratch/installed.err" ||
  { cat "$scratch/installed.err" >&2; fail "quillet-script -ADemo --all failed from the installation"; }
run env QUILLET_ALIASES="$build/Aliases.ini" "$prefix/bin/quillet-script" -ADemo --all >"$scratch/build.sql" ||
  fail "quillet-script -ADemo --all failed on the build's demo database"
grep -q "^create procedure InsCustomer" "$scratch/installed.sql" || fail "the demo script has no InsCustomer procedure"
cmp -s "$scratch/installed.sql" "$scratch/build.sql" || fail "the installed demo gives another script than the build's"
echo "installed programs: ok"
