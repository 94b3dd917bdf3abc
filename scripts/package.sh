#!/usr/bin/env bash
# Builds the Debian package quorix_VERSION-RELEASE_ARCH.deb for the system it runs on (its
# dependencies and RELEASE, such as 1~deb12 or 1~deb13, are that system's) into the checkout,
# and prints its name last: installs what is missing, builds the programs and their data into build/ (or $QUORIX_BUILD_DIR; a tree the
# tests built is reused), packs the install rules with CPack, then checks the package with
# lintian (no error), appstreamcli and desktop-file-validate.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh
QUORIX_BUILD_TARGETS="quorix quorix-defaults quorix_data" bash scripts/build.sh
dir=${QUORIX_BUILD_DIR:-build}

out="$dir/package"
rm -rf "$out"
cpack --config "$dir/CPackConfig.cmake" -B "$out" >"$dir/cpack.log" 2>&1 || { cat "$dir/cpack.log"; exit 1; }
built=("$out"/quorix_*.deb)
[ -f "${built[0]}" ] || { echo "package.sh: CPack made no package" >&2; exit 1; }
deb=$(basename "${built[0]}")
# Another release's package stays beside it.
mv -f "${built[0]}" "$root/$deb"

# The checks, on the files as the package holds them.
check=$(mktemp -d /tmp/quorix-package-XXXXXX)
trap 'rm -rf "$check"' EXIT
dpkg-deb -x "$root/$deb" "$check"
appstreamcli validate --no-net --no-color "$check"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$check"/usr/share/applications/*.desktop
# lintian warns about running as root, which is no finding.
lintian --fail-on error "$root/$deb" 2> >(grep -v 'root privileges' >&2)
echo "$deb"
