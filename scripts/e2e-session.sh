#!/usr/bin/env bash
# Inside a display: a window manager, then the end-to-end tests (each test brings its own
# session bus and notification daemon). Started by scripts/test.sh.
set -euo pipefail
dir=${1:?build dir}
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT
cd "$dir"
# Keyboard and pointer tests (suites Keys, WindowPlace, Pointer…, HostileKeys, PanelIcon) and the
# status icon's clicks, which hide only the window in use (StatusIcon), need the display's focus
# and pointer to themselves (PanelIcon's panel also takes the top of the screen's
# work area while it runs); the screen-reader tests also need the display's AT_SPI_BUS property,
# where each one's accessibility bus announces itself to the client and to the reader.
# Each test runs a client with its web engine: no more of them at once than there are cores.
jobs=${QUORIX_E2E_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
ctest -L e2e -E '^(Keys|WindowPlace|Stacking|Pointer[A-Za-z]*|KeyboardOnly|HostileKeys|ScreenReader|Spoken|PanelIcon|StatusIcon|Settings)\.' --output-on-failure --parallel "$jobs"
ctest -L e2e -R '^(Keys|WindowPlace|Stacking|Pointer[A-Za-z]*|KeyboardOnly|HostileKeys|ScreenReader|Spoken|PanelIcon|StatusIcon|Settings)\.' --output-on-failure
