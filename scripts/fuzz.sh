#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (with ASan and UBSan) into build-fuzz/ and
# runs each for SECONDS (default 60), starting from the kept corpus in tests/fuzz/corpus/.
# New inputs go to build-fuzz/corpus/; a crash leaves its input in build-fuzz/findings/. Add
# an input worth keeping to tests/fuzz/corpus/<target>/: the unit tests replay that folder.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
#   bash scripts/fuzz.sh --check [SECONDS] [TARGET...]
# --check is the test command's short run (default 30 s a target): it starts from the kept
# corpus alone and throws its new inputs away, keeps each target's output in
# build-fuzz/logs/, runs up to $QUORIX_JOBS targets at once (default: one per core) and
# prints a line a target, or the end of the failing one's log and where its input is.
set -euo pipefail
cd "$(dirname "$0")/.."
check=""
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
seconds=${1:-$([ -n "$check" ] && echo 30 || echo 60)}
shift || true
case $seconds in '' | *[!0-9]* | 0) echo "fuzz.sh: SECONDS is a whole number above 0, not '$seconds'" >&2; exit 2 ;; esac
root=$(pwd)
dir=${QUORIX_FUZZ_DIR:-build-fuzz}
QUORIX_FUZZ_PACKAGES=1 bash scripts/install-deps.sh

all=(service_reply stored_files js_string download_name bridge_message navigation)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for target in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $target "* ]] || { echo "fuzz.sh: no target '$target' (${all[*]})" >&2; exit 2; }
done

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
build=(cmake --build "$dir" --parallel "${QUORIX_JOBS:-$(nproc)}" --target "${targets[@]/#/quorix_fuzz_}")
if [ -n "$check" ]; then
  "${build[@]}" >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; exit 1; }
else
  "${build[@]}"
fi
flock -u 9

mkdir -p "$dir/findings" "$dir/logs" "$dir/tmp"
export TMPDIR="$root/$dir/tmp"
# The toolkit's one-time allocations are no finding.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# One target; its status is the fuzzer's. A check run's new inputs go to a folder of its own,
# emptied first, so that what it tries depends on the checkout alone.
run() {
  local target=$1 fresh=$dir/corpus/$target
  if [ -n "$check" ]; then
    fresh=$dir/check/$$/$target
    rm -rf "$fresh"
  fi
  mkdir -p "$fresh"
  "$dir/tests/fuzz/quorix_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$dir/findings/$target-" -print_final_stats=1 \
    "$fresh" "tests/fuzz/corpus/$target"
}

if [ -z "$check" ]; then
  status=0
  for target in "${targets[@]}"; do
    echo "== $target, ${seconds}s"
    run "$target" || status=1
  done
  exit $status
fi

# The check: up to $QUORIX_JOBS targets at once, each one's output in its log.
lanes=${QUORIX_JOBS:-$(nproc)}
[ "$lanes" -ge 1 ] || lanes=1
declare -A pids=()
order=()
status=0
finish() {
  local target=$1 log=$dir/logs/$1.log
  if wait "${pids[$target]}"; then
    echo "fuzz: $target passed, $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") inputs in ${seconds}s"
  else
    status=1
    tail -n 80 "$log"
    local input
    input=$(sed -n 's/.*Test unit written to *//p' "$log" | tail -n 1)
    echo "fuzz: $target FAILED; the input: ${input:-none written, see $log} (log: $log)"
  fi
  unset "pids[$target]"
}
for target in "${targets[@]}"; do
  if [ ${#pids[@]} -ge "$lanes" ]; then
    finish "${order[0]}"
    order=("${order[@]:1}")
  fi
  run "$target" >"$dir/logs/$target.log" 2>&1 &
  pids[$target]=$!
  order+=("$target")
done
for target in "${order[@]}"; do finish "$target"; done
rm -rf "$dir/check/$$"
exit $status
