#!/usr/bin/env bash
# The install journey on this machine: builds the package (reusing build/), installs it with
# apt-get as an operator would, checks `quorix --version`, starts the installed client from
# its desktop entry under Xvfb and turns launch at login on from the setup card (the
# `package` test), then removes the package and checks that the operator's preferences and
# data folder were left as they were. The package, and whatever its install pulled in, is
# removed again even when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=${QUORIX_BUILD_DIR:-build}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
apt=(-o DPkg::Lock::Timeout=300)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
if installed quorix; then
  echo "package-test: the quorix package is installed on this machine; the test would remove it" >&2
  exit 1
fi

packaged=$(bash scripts/package.sh)
echo "$packaged"
deb=$(tail -n 1 <<<"$packaged")
# The package test and the local service it signs in at (nothing to do after scripts/test.sh).
QUORIX_BUILD_TARGETS="quorix_e2e_tests quorix-devservice" bash scripts/build.sh >/dev/null
# The program's own version, without the package's release part.
version=$(dpkg-deb -f "$deb" Version)
version=${version%-*}
build=$(sed -n 's/^QUORIX_BUILD:STRING=//p' "$dir/CMakeCache.txt")

work=$(mktemp -d /tmp/quorix-package-test-XXXXXX)
known() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 !~ /^u/ {print $2}' | sort; }
known >"$work/before"
cleanup() {
  local rc=$?
  # The package and anything its install brought in; the machine is left as it was found.
  known >"$work/now"
  mapfile -t added < <(comm -13 "$work/before" "$work/now")
  if [ ${#added[@]} -gt 0 ]; then $SUDO apt-get "${apt[@]}" purge -y "${added[@]}" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT INT TERM

echo "== apt-get install ./$deb"
$SUDO apt-get "${apt[@]}" install -y "./$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
installed quorix
[ "$(command -v quorix)" = /usr/bin/quorix ]
if ldd /usr/bin/quorix | grep -q 'not found'; then ldd /usr/bin/quorix; exit 1; fi

echo "== quorix --version"
printed=$(quorix --version)
[ "$printed" = "Quorix $version · сборка $build" ] || { echo "quorix --version printed: $printed" >&2; exit 1; }
for page in quorix quorix-defaults; do [ -f "/usr/share/man/man1/$page.1.gz" ]; done
# The English catalogue, where an installed client looks for it, from the package.
catalogue=/usr/share/locale/en/LC_MESSAGES/quorix.mo
[ "$(dpkg -S "$catalogue")" = "quorix: $catalogue" ]
msgunfmt "$catalogue" >"$work/en.po"
grep -q '^msgstr "Your session has ended. Sign in again"$' "$work/en.po"
# and the installed client reads it on an English desktop.
printed=$(LC_ALL=en_US.UTF-8 LANGUAGE= quorix --version)
[ "$printed" = "Quorix $version · build $build" ] || { echo "quorix --version in English printed: $printed" >&2; exit 1; }

echo "== the installed client from its desktop entry, under Xvfb"
mkdir -p "$work/home"
(cd "$dir" && QUORIX_PROGRAM_DIR=/usr/bin QUORIX_PACKAGE_HOME="$work/home" GTK_A11Y=none NO_AT_BRIDGE=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c \
  'openbox >/dev/null 2>&1 & wm=$!; ctest -L package --output-on-failure; rc=$?; kill $wm; exit $rc')

echo "== apt-get remove quorix: the operator's files stay"
home="$work/home"
ls "$home/.config/quorix/"*.json "$home/.config/autostart/"*.desktop "$home/.local/share/"*/token >/dev/null
snapshot() { (cd "$home" && find . -printf '%p %m %s\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
snapshot >"$work/files.before"
$SUDO apt-get "${apt[@]}" remove -y quorix >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
if installed quorix || [ -e /usr/bin/quorix ]; then echo "quorix is still installed" >&2; exit 1; fi
snapshot >"$work/files.after"
diff "$work/files.before" "$work/files.after"
echo "package-test: $deb installed, launched and removed; the operator's files are untouched"
