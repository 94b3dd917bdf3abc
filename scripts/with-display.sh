#!/usr/bin/env bash
# Runs a command on an X display of its own, so that tests running side by side never take
# each other's keyboard focus. Xvfb picks a free display number itself (-displayfd).
set -u
fifo=$(mktemp -u /tmp/quorix-display-XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
read -r -t 20 number <"$fifo" || number=""
rm -f "$fifo"
if [ -z "$number" ]; then
  kill "$server" 2>/dev/null
  echo "with-display: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
