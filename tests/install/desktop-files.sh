#!/usr/bin/env bash
# The desktop integration `cmake --install` puts in place: the desktop entry
# passes desktop-file-validate and starts an installed program; the AppStream
# metadata passes appstreamcli validate, names that entry and the version; the
# entry's icon is there as a PNG of every size of the hicolor theme.
#
#   desktop-files.sh BUILD_DIR VERSION
set -euo pipefail
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
need desktop-file-validate appstreamcli od
build=$1
version=$2
prefix=$scratch/prefix
install_build "$build" "$prefix"

entries=("$prefix"/share/applications/*.desktop)
{ [ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ]; } || fail "not one desktop entry: ${entries[*]}"
entry=${entries[0]}
id=$(basename "$entry" .desktop)
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"

value() { sed -n "s/^$1=//p" "$entry"; }
exec_program=$(value Exec | cut -d' ' -f1)
[ -x "$prefix/bin/$exec_program" ] || fail "Exec=$(value Exec) names no installed program"
[ "$(value Icon)" = "$id" ] || fail "Icon=$(value Icon) is not the application's id $id"
[ "$(value Categories)" = "Development;Database;" ] || fail "Categories=$(value Categories)"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream metadata $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate rejects $metainfo"
grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata launches no $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"

# A PNG starts with its 8-byte signature, then the IHDR chunk whose data
# begins with the width and the height as 4-byte big-endian numbers.
png_header() { od -An -tu1 -N24 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon $icon"
  read -r -a bytes <<<"$(png_header "$icon")"
  [ "${bytes[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || fail "$icon is not a PNG"
  [ "${bytes[*]:12:4}" = "73 72 68 82" ] || fail "$icon has no IHDR chunk first"
  width=$(( (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19] ))
  height=$(( (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23] ))
  { [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ]; } || fail "$icon is ${width}x${height}, not ${size}x${size}"
done
echo "desktop files: ok"
