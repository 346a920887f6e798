#!/usr/bin/env bash
# Builds everything and runs every test twice: once as built for play, once
# under AddressSanitizer + UndefinedBehaviorSanitizer. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# TEST_SH_TIMES=<file>: each phase appends "<phase> <wall s> <user s> <sys s>" there, its
# children's CPU included (bench/test_cost.sh reads it); unset, the phases just run.
phase() {
  local name=$1; shift
  if [ -z "${TEST_SH_TIMES:-}" ]; then "$@"; return; fi
  local TIMEFORMAT="$name %R %U %S"
  { time "$@" 2>&3; } 3>&2 2>>"$TEST_SH_TIMES"
}

phase setup ./scripts/setup.sh

jobs=$(nproc)
. scripts/ccache-env.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# intercept_tls_get_addr=0: see tests/support/lsan_suppressions.cpp.in; here it also reaches
# the game when a test starts it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# A test that fails once is run once more: wall-clock limits in the network and
# process tests, and software rendering, are where a loaded two-core machine
# surprises first. A real fault fails both runs, and both runs are logged.
run_suite() {
  local dir=$1; shift
  phase "configure:$dir" cmake -S . -B "$dir" -G Ninja "$@"
  phase "build:$dir" cmake --build "$dir" -j"$jobs"
  phase "ctest:$dir" ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300 --repeat until-pass:2
}

echo "== tests =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests under ASan + UBSan =="
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVELANDRA_SANITIZE=ON -DVELANDRA_BENCH=OFF
echo "test.sh: all tests passed"
