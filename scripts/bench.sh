#!/usr/bin/env bash
# The client's own benchmark: launch, unlock to cabinet, memory and idle wake-ups, each next to
# a bare GTK 4 or WebKitGTK 6 program doing the same job, measured the same way in one run.
# Not part of the tests. Usage: scripts/bench.sh [BUILD_DIR]; BENCH_RUNS=N (default 7),
# BENCH_IDLE=SECONDS (default 10), QUORIX_BENCH_CLIENT=DIR (the client of another build),
# BENCH_ONLY=PARTS (bench/bench.py names them; peers: Chromium and GNOME Web, installed when
# missing; BENCH_PEERS=0 leaves them out), BENCH_PEER_SOAK (3000). Runs under its own Xvfb,
# openbox and session bus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if [ -z "${QUORIX_BENCH_INSIDE:-}" ] && [ "${BENCH_PEERS:-1}" != 0 ] &&
   [[ ",${BENCH_ONLY:-peers}," == *,peers,* ]] &&
   ! { command -v chromium && command -v epiphany-browser; } >/dev/null; then
  bash "$root/scripts/install-deps.sh" --bench
fi
if [ -z "${QUORIX_BENCH_INSIDE:-}" ]; then
  exec env QUORIX_BENCH_INSIDE=1 xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash "$0" "$build"
fi
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT
sleep 1
python3 "$root/bench/bench.py" "$build"
