#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the headless unit tests, a short run
# of every fuzz target (scripts/fuzz.sh --check), then the GUI tests under Xvfb with a D-Bus
# session, then the end-to-end tests, the package's install journey, and then all of that but
# the fuzz run again on Debian 13 (scripts/debian13.sh).
#   bash scripts/test.sh              the normal build in build/
#   bash scripts/test.sh --sanitize   the same tests on an ASan + UBSan build in build-sanitize/
# QUORIX_SKIP_PACKAGE_TEST=1 leaves out the package's journey, QUORIX_SKIP_DEBIAN13=1 the
# Debian 13 leg, QUORIX_SKIP_FUZZ=1 the fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  # The program exports its symbols for the engine module; with inline functions hidden, the
  # web engine's own copies of the standard library's inline code (shared_ptr's counts) are not
  # replaced by the program's instrumented ones, whose type checks its objects without run-time
  # type information would fail.
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  export QUORIX_BUILD_DIR=${QUORIX_BUILD_DIR:-build-sanitize}
  bash scripts/build.sh -DQUORIX_BENCHMARKS=OFF -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS="$flags -fvisibility-inlines-hidden" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
  # Leaks of GLib, GTK, fontconfig and WebKit's own one-time state are theirs, not ours.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_odr_violation=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/sanitize-leaks.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  # GLib's slice allocator would hide every allocation from the sanitizer.
  export G_SLICE=always-malloc G_DEBUG=gc-friendly
  # The GL driver EGL loads would be unloaded before the leak check, which then could not tell
  # whose its blocks are: loaded from the start, it stays (for the display kinds).
  preload=""
  for lib in /usr/lib/*-linux-gnu/libEGL_mesa.so.0 /usr/lib/*-linux-gnu/dri/swrast_dri.so; do
    [ -e "$lib" ] && preload="$preload $lib"
  done
else
  bash scripts/build.sh
fi
dir=${QUORIX_BUILD_DIR:-build}
jobs=${QUORIX_JOBS:-$(nproc)}

cd "$dir"
export GTK_A11Y=none NO_AT_BRIDGE=1
ctest -L unit --output-on-failure --parallel "$jobs"
# Every fuzz target for 30 s from its kept corpus (clang, ASan + UBSan, in build-fuzz/ of its
# own; about 1.5 minutes on 2 cores); a finding's input is left in build-fuzz/findings/.
if [ -z "${QUORIX_SKIP_FUZZ:-}" ]; then
  env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS bash "$root/scripts/fuzz.sh" --check 30
fi
if [ -n "${preload:-}" ]; then
  export LD_PRELOAD="${preload# }" ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0
fi
if ctest -N -L gui | grep -q 'Total Tests: [1-9]'; then
  # One session bus for the GUI kind; each test is its own process on its own display.
  dbus-run-session -- ctest -L gui --output-on-failure --parallel "$jobs"
fi
if ctest -N -L e2e | grep -q 'Total Tests: [1-9]'; then
  reports=""
  if [ "${1:-}" = "--sanitize" ]; then
    # An end-to-end test judges the client by what the operator meets, not by its exit: what
    # the sanitizers say in the programs it starts goes to files, read when the kind is over.
    reports=$(pwd)/sanitizer-reports
    rm -rf "$reports"
    mkdir -p "$reports"
    export ASAN_OPTIONS=$ASAN_OPTIONS:log_path=$reports/asan UBSAN_OPTIONS=$UBSAN_OPTIONS:log_path=$reports/ubsan
  fi
  status=0
  xvfb-run -a -s "-screen 0 1920x1080x24" bash "$root/scripts/e2e-session.sh" "$(pwd)" || status=$?
  if [ -n "$reports" ]; then
    found=$(grep -l -E 'ERROR: (Address|Leak)Sanitizer|runtime error' "$reports"/* 2>/dev/null || true)
    for report in $found; do
      echo "== $report"
      cat "$report"
    done
    # LeakSanitizer's own tracer sometimes fails at a program's exit; that program's leaks
    # are then not looked at, which is said, not counted as a finding.
    unchecked=$(grep -l 'LeakSanitizer has encountered a fatal error' "$reports"/* 2>/dev/null | wc -l)
    [ "$unchecked" -eq 0 ] || echo "sanitizers: the leak check could not run at the exit of $unchecked programs"
    [ -z "$found" ] || { echo "sanitizers: $(echo "$found" | wc -w) reports from the end-to-end kind (above)"; exit 1; }
  fi
  [ "$status" -eq 0 ] || exit "$status"
fi
# The install journey of the package (about a minute on the built tree; it installs the
# package on this machine and removes it again). QUORIX_SKIP_PACKAGE_TEST=1 leaves it out.
if [ -z "${QUORIX_SKIP_PACKAGE_TEST:-}" ]; then
  bash "$root/scripts/package-test.sh"
fi
# Debian 13 (GTK 4.18, WebKitGTK 2.54, g++ 14) in a root of its own, the same commands there;
# not for the sanitizer build, nor where this system is Debian 13 itself.
release=$(. /etc/os-release 2>/dev/null && echo "${ID:-}${VERSION_ID:-}")
if [ -z "${QUORIX_SKIP_DEBIAN13:-}" ] && [ "${1:-}" != "--sanitize" ] && [ "$release" != debian13 ]; then
  bash "$root/scripts/debian13.sh"
fi
