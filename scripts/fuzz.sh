#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (with ASan and UBSan) into build-fuzz/ and
# runs each for SECONDS (default 60), starting from the kept corpus in tests/fuzz/corpus/.
# New inputs go to build-fuzz/corpus/; a crash leaves its input in build-fuzz/findings/. Add
# an input worth keeping to tests/fuzz/corpus/<target>/: the unit tests replay that folder.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
root=$(pwd)
dir=${QUORIX_FUZZ_DIR:-build-fuzz}
QUORIX_FUZZ_PACKAGES=1 bash scripts/install-deps.sh

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(service_reply stored_files js_string download_name bridge_message navigation)

mkdir -p "$dir"
# Runs side by side share the build folder: one configures and builds at a time (two
# configures at once would each remake the other's header links).
exec 9>"$dir/.build.lock"
flock 9
generator=()
command -v ninja >/dev/null && [ ! -f "$dir/Makefile" ] && generator=(-G Ninja)
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DQUORIX_BENCHMARKS=OFF -DQUORIX_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$dir" --parallel "${QUORIX_JOBS:-$(nproc)}" --target "${targets[@]/#/quorix_fuzz_}"
flock -u 9

mkdir -p "$dir/findings" "$dir/tmp"
export TMPDIR="$root/$dir/tmp"
# The toolkit's one-time allocations are no finding.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$target"
  echo "== $target, ${seconds}s"
  if ! "$dir/tests/fuzz/quorix_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -artifact_prefix="$dir/findings/$target-" -print_final_stats=1 \
      "$dir/corpus/$target" "tests/fuzz/corpus/$target"; then
    status=1
  fi
done
exit $status
