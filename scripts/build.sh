#!/usr/bin/env bash
# Configures and builds everything into build/ (or $QUORIX_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${QUORIX_BUILD_DIR:-build}
generator=()
command -v ninja >/dev/null && [ ! -f "$dir/Makefile" ] && generator=(-G Ninja)
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
