#!/usr/bin/env bash
# Installs what is missing, builds, starts the local service on loopback and the client
# against it, in a throw-away home so that the operator's own files are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bin=$(pwd)/${QUORIX_BUILD_DIR:-build}

demo=$(mktemp -d /tmp/quorix-demo-XXXXXX)
mkdir -p "$demo/home"
log="$demo/devservice.log"
"$bin/quorix-devservice" --port "${QUORIX_DEMO_PORT:-0}" >"$log" 2>&1 &
service=$!
cleanup() {
  kill "$service" 2>/dev/null || true
  wait "$service" 2>/dev/null || true
  rm -rf "$demo"
}
trap cleanup EXIT INT TERM

url=""
for _ in $(seq 100); do
  url=$(sed -n 's/.*listening on \(http:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$log" | head -n 1)
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "the local service did not start:"; cat "$log"; exit 1; }

export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
export HOME="$demo/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
# A profile of its own, so the demo never meets a running client of the operator.
export QUORIX_PROFILE=demo
"$bin/quorix-defaults" write server -string "$url"

cat <<TXT
Local service: $url (its log, with the sign-in codes: $log)
Sign in as operator@example.com or demo@quorix.local; the code is also at
  $url/dev/mailbox/latest?email=operator@example.com
TXT

run=("$bin/quorix")
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then run=(dbus-run-session -- "${run[@]}"); fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the client runs under Xvfb (QUORIX_DEMO_SECONDS=${QUORIX_DEMO_SECONDS:-20} s)."
  run=(timeout "${QUORIX_DEMO_SECONDS:-20}" xvfb-run -a -s "-screen 0 1600x1000x24" "${run[@]}")
fi
"${run[@]}" || true
