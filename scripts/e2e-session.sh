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
serial='^(Keys|WindowPlace|Stacking|Pointer[A-Za-z]*|KeyboardOnly|HostileKeys|ScreenReader|Spoken|PanelIcon|StatusIcon|Settings)\.'
# Debian 13 only: Orca 48 with GTK 4.18 sometimes takes the PIN field's parent for a dead
# object at a start (its own record: "parent [DEAD]", "None is top-level object"), loses the
# field and echoes the typed keys, a known fault not mended yet. That test gets up to three
# runs there; a failed run stays in the log.
flaky=Spoken.ThePinIsNeverSaidAndEachScreenSaysWhatItIs
if [ "$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")" = 13 ]; then
  ctest -L e2e -R "$serial" -E "^$flaky\$" --output-on-failure
  ctest -L e2e -R "^$flaky\$" --output-on-failure --repeat until-pass:3
else
  ctest -L e2e -R "$serial" --output-on-failure
fi
