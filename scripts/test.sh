#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the headless unit tests, then the
# GUI tests under Xvfb with a D-Bus session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
dir=${QUORIX_BUILD_DIR:-build}
root=$(pwd)
jobs=$(nproc)

cd "$dir"
export GTK_A11Y=none NO_AT_BRIDGE=1
ctest -L unit --output-on-failure --parallel "$jobs"
if ctest -N -L gui | grep -q 'Total Tests: [1-9]'; then
  # One session bus for the GUI kind; each test is its own process on its own display.
  dbus-run-session -- ctest -L gui --output-on-failure --parallel "$jobs"
fi
if ctest -N -L e2e | grep -q 'Total Tests: [1-9]'; then
  xvfb-run -a -s "-screen 0 1920x1080x24" bash "$root/scripts/e2e-session.sh" "$(pwd)"
fi
# The install journey of the package (about a minute on the built tree; it installs the
# package on this machine and removes it again). QUORIX_SKIP_PACKAGE_TEST=1 leaves it out.
if [ -z "${QUORIX_SKIP_PACKAGE_TEST:-}" ]; then
  bash "$root/scripts/package-test.sh"
fi
