#!/usr/bin/env bash
# Builds Codalune and runs every test (CTest): the GUI-free core tests, the widget tests on the
# offscreen platform, and the session in a real X server (Xvfb). Then the core and widget tests
# once more from a second build under AddressSanitizer, LeakSanitizer and UBSan (build-asan/, or
# $CODALUNE_ASAN_BUILD_DIR), where any finding fails the test command. CODALUNE_SANITIZE=0 skips
# that second run. Arguments go to both ctest runs (-R pattern ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/build.sh"
build=${CODALUNE_BUILD_DIR:-$root/build}
# A failure here still lets the sanitizer run follow; the command fails at its end.
status=0
(cd "$build" && ctest --output-on-failure --timeout 600 -j "$jobs" "$@") || status=$?

[ "${CODALUNE_SANITIZE:-1}" = 0 ] && exit $status
asan=${CODALUNE_ASAN_BUILD_DIR:-$build-asan}
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCODALUNE_SANITIZE=ON \
    >/dev/null
cmake --build "$asan" --parallel
# Every finding ends the test that made it, with a stack; leaks too (at the test's exit). The
# leaks of the libraries below Qt (fontconfig's caches ...) are not ours: tests/sanitizer.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$asan"
ctest --output-on-failure --timeout 1200 -j "$jobs" -L 'core|widget' "$@" || status=$?
exit $status
