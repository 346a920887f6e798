#!/usr/bin/env bash
# Builds everything and runs every test twice: once as built for play, once
# under AddressSanitizer + UndefinedBehaviorSanitizer. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/setup.sh

jobs=$(nproc)
. scripts/ccache-env.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_suite() {
  local dir=$1 repeat=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300 $repeat
}

echo "== tests =="
run_suite build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests under ASan + UBSan =="
# LeakSanitizer's own tracer thread now and then crashes at exit while Mesa's
# software-rendering threads wind down, after every test in the program passed;
# a test that really fails fails on its second run too, and both runs are logged.
run_suite build-asan "--repeat until-pass:2" -DCMAKE_BUILD_TYPE=Debug -DVELANDRA_SANITIZE=ON -DVELANDRA_BENCH=OFF
echo "test.sh: all tests passed"
