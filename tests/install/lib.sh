# shellcheck shell=bash
# Shared by the install checks: failing, skipping (exit status 77, for a tool
# that is not installed), a scratch folder removed at exit, and installing the
# build into a prefix. CMAKE names the cmake program to use.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skip() {
  echo "SKIP: $*" >&2
  exit 77
}

# Skips unless every program named is on the PATH.
need() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || skip "$program is not installed"
  done
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillet-install-check.XXXXXX")
# A folder made read-only for the test must be writable again to be removed.
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT

# install_build BUILD_DIR PREFIX
install_build() {
  "${CMAKE:-cmake}" --install "$1" --prefix "$2" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; fail "cmake --install $1 --prefix $2 failed"; }
}

# The first line of a text.
first_line() { printf '%s\n' "$1" | head -n 1; }
