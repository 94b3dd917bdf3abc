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
# The command gets a process group of its own: whatever it leaves running (a bus daemon of a
# test, say) would keep ctest's output pipe open until the test's time is up.
set -m
DISPLAY=":$number" "$@" &
command=$!
wait "$command"
rc=$?
kill -TERM -- "-$command" 2>/dev/null
kill "$server" 2>/dev/null
for _ in $(seq 50); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
