#!/usr/bin/env bash
# Configures and builds everything into build/ (or $QUORIX_BUILD_DIR); only the targets in
# $QUORIX_BUILD_TARGETS when that is set. At most $QUORIX_JOBS jobs at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${QUORIX_BUILD_DIR:-build}
generator=()
command -v ninja >/dev/null && [ ! -f "$dir/Makefile" ] && generator=(-G Ninja)
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for t in ${QUORIX_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" --parallel "${QUORIX_JOBS:-$(nproc)}" "${targets[@]}"
