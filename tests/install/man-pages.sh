#!/usr/bin/env bash
# The installed manual pages format without a warning and document every
# option: each one that `quillet-script --help` lists, the logon switches, and
# --version for quillet.
#
#   man-pages.sh BUILD_DIR VERSION
set -euo pipefail
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
need groff man gzip
build=$1
version=$2
prefix=$scratch/prefix
install_build "$build" "$prefix"
pages=$prefix/share/man/man1

# A page's source with its escaped hyphens made plain.
page_text() { gzip -dc "$pages/$1.1.gz" | sed 's/\\-/-/g'; }
# Whether text has a line matching pattern (grep -q on a pipe would end the
# writer early, which pipefail counts as a failure).
has_line() { printf '%s\n' "$1" | grep -c -- "$2" >/dev/null; }

for page in quillet quillet-script; do
  [ -f "$pages/$page.1.gz" ] || fail "no manual page $page.1.gz"
  warnings=$(gzip -dc "$pages/$page.1.gz" | groff -ww -z -man 2>&1) || fail "groff fails on $page.1"
  [ -z "$warnings" ] || fail "groff warns on $page.1: $warnings"
  warnings=$(MANWIDTH=80 man --warnings -l "$pages/$page.1.gz" 2>&1 >/dev/null) || fail "man fails on $page.1"
  [ -z "$warnings" ] || fail "man warns on $page.1: $warnings"
  has_line "$(page_text "$page")" "^\.TH .*\"Quillet $version\"" || fail "$page.1 does not carry version $version"
done

help=$("$build/quillet-script" --help) || fail "quillet-script --help failed"
options=$(printf '%s\n' "$help" | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "quillet-script --help lists no option"
# Each option is the tag of a paragraph (the line after .TP) of its page.
tags() { page_text "$1" | awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }'; }
script_tags=$(tags quillet-script)
for option in $options -A -U -P; do
  has_line "$script_tags" "^\(\.[A-Z]* \)\?$option" || fail "quillet-script.1 does not document $option"
done
quillet_tags=$(tags quillet)
for option in -A -U -P --version; do
  has_line "$quillet_tags" "^\(\.[A-Z]* \)\?$option" || fail "quillet.1 does not document $option"
done
echo "manual pages: ok"
