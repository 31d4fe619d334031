#!/usr/bin/env bash
# The Debian package CPack makes of the build: named and versioned from the
# project, holding exactly what `cmake --install` installs, under /usr,
# stripped, and depending on the package of every shared library its
# programs need; never made without dpkg-shlibdeps.
#
#   debian-package.sh BUILD_DIR VERSION
set -euo pipefail
# shellcheck source=tests/install/lib.sh
. "$(dirname "$0")/lib.sh"
need dpkg-deb dpkg-shlibdeps dpkg-query file readelf
build=$1
version=$2

# Where dpkg-shlibdeps cannot be found, no package is made: cpack fails and
# says what to install. find_program is kept from its folders here.
shlibdeps_dir=$(dirname "$(command -v dpkg-shlibdeps)")
if "${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/refused" \
    -D "CMAKE_IGNORE_PATH=$shlibdeps_dir;/usr/bin;/bin" >"$scratch/refused.log" 2>&1; then
  fail "cpack made a package although dpkg-shlibdeps could not be found"
fi
tr -s ' \n' '  ' <"$scratch/refused.log" | grep -q "tools/install-deps --package" ||
  { cat "$scratch/refused.log" >&2; fail "cpack without dpkg-shlibdeps does not say what to install"; }
! compgen -G "$scratch/refused/*.deb" >/dev/null || fail "cpack left a package without dpkg-shlibdeps"

"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
packages=("$scratch"/package/quillet_"$version"_*.deb)
{ [ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ]; } || fail "not one package quillet_${version}_*.deb: ${packages[*]}"
deb=${packages[0]}

[ "$(dpkg-deb -f "$deb" Package)" = quillet ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "the package has no Depends"

# The package's files are the installation's, under /usr.
dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -v '/$' | sort >"$scratch/package.list"
install_build "$build" "$scratch/prefix"
(cd "$scratch/prefix" && find . -type f -o -type l) | sed 's|^\./|./usr/|' | sort >"$scratch/install.list"
diff -u "$scratch/install.list" "$scratch/package.list" >&2 || fail "the package's files differ from the installation's"
for file in ./usr/bin/quillet ./usr/bin/quillet-script ./usr/share/quillet/demo.db; do
  grep -qxF "$file" "$scratch/package.list" || fail "the package lacks $file"
done

# Every shared library a program needs comes from a package it depends on.
dpkg-deb -x "$deb" "$scratch/root"
depended=" $(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | tr '\n' ' ') "
for program in "$scratch"/root/usr/bin/*; do
  file "$program" | grep -q ', stripped' || fail "$program is not stripped"
  for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # Lines "package:arch, other:arch: /path"; diversions are not owners.
    owners=$(dpkg-query -S "*/$library" 2>/dev/null | grep -v '^diversion ' | sed 's|: /.*||' | tr ',' '\n' |
      sed 's/^ *//; s/:.*//' | sort -u) || true
    [ -n "$owners" ] || fail "no installed package holds $library, which $(basename "$program") needs"
    found=0
    for owner in $owners; do
      case $depended in *" $owner "*) found=1 ;; esac
    done
    [ $found -eq 1 ] || fail "Depends ($depends) has no package of $library ($owners), which $(basename "$program") needs"
  done
done
echo "Debian package: ok ($depends)"
