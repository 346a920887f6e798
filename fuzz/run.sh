#!/usr/bin/env bash
# Runs the libFuzzer targets for a while, several at once, each on a copy of
# its saved corpus, and prints per target the executions, the coverage at the
# start and the end, the corpus growth, the findings and any scratch files a
# target left behind. Non-zero when anything was found (crash, leak, timeout,
# out of memory), a target failed or left scratch files.
#
#   fuzz/run.sh [-t SECONDS | -n RUNS] [-j PARALLEL] [-o OUTDIR] [-b BUILDDIR] [TARGET...]
#
# Without TARGETs every folder under fuzz/ with a corpus runs. The build
# folder (default build-fuzz) is configured with clang and VELANDRA_FUZZ on
# when needed, and the fuzz binaries are brought up to date first. Findings
# (crash-*, leak-*, timeout-*, oom-*; slow-unit-* are only shown) and each
# target's log and grown corpus stay in OUTDIR (default: a new folder in the
# temporary folder).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=120
runs=""
parallel=4
out=""
build="$root/build-fuzz"

usage() {
  grep -m 1 '^#   fuzz/run.sh' "${BASH_SOURCE[0]}" | sed 's/^#   /usage: /' >&2
  exit 2
}

while getopts "t:n:j:o:b:h" opt; do
  case "$opt" in
    t) seconds="$OPTARG"; runs="" ;;
    n) runs="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    o) out="$OPTARG" ;;
    b) build="$OPTARG" ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
case "$seconds$runs$parallel" in *[!0-9]*) usage ;; esac

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/*/; do
    [ -d "$dir/corpus" ] && targets+=("$(basename "$dir")")
  done
fi
for t in "${targets[@]}"; do
  if [ ! -d "$root/fuzz/$t/corpus" ]; then
    echo "fuzz/run.sh: no fuzz target $t (fuzz/$t/corpus is missing)" >&2
    exit 2
  fi
done

. "$root/scripts/ccache-env.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DVELANDRA_FUZZ=ON -DVELANDRA_TESTS=ON \
    -DVELANDRA_BENCH=OFF >/dev/null
fi
binaries=()
for t in "${targets[@]}"; do binaries+=("fuzz_$t"); done
cmake --build "$build" -j"$parallel" --target "${binaries[@]}" >/dev/null

if [ -z "$out" ]; then
  out="$(mktemp -d "${TMPDIR:-/tmp}/velandra-fuzz.XXXXXX")"
fi
mkdir -p "$out"

# One target: its own copy of the corpus and its own temporary folder, so
# scratch files it fails to remove show up in the summary.
run_one() {
  local t="$1" dir="$out/$1"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/findings" "$dir/tmp"
  cp -r "$root/fuzz/$t/corpus/." "$dir/corpus/"
  local limit=(-max_total_time="$seconds")
  [ -n "$runs" ] && limit=(-runs="$runs")
  set +e
  TMPDIR="$dir/tmp" ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    "$build/fuzz/$t/fuzz_$t" "${limit[@]}" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log" 2>&1
  echo $? >"$dir/status"
  set -e
}
export -f run_one
export root out build seconds runs

started=$(date +%s)
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {}
elapsed=$(($(date +%s) - started))

failed=0
printf '%-14s %10s %8s %13s %9s %8s %8s  %s\n' target execs exec/s "cov start>end" features "+corpus" scratch findings
for t in "${targets[@]}"; do
  dir="$out/$t"
  log="$dir/log"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1 || true)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1 || true)
  cov0=$(grep -m 1 'INITED' "$log" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || true)
  cov1=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || true)
  before=$(find "$root/fuzz/$t/corpus" -type f | wc -l)
  after=$(find "$dir/corpus" -type f | wc -l)
  scratch=$(find "$dir/tmp" -mindepth 1 | wc -l)
  findings=$(find "$dir/findings" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$dir/findings" -type f -name 'slow-unit-*' | wc -l)
  status=$(cat "$dir/status" 2>/dev/null || echo "?")
  note=""
  if [ "$findings" -gt 0 ]; then
    note="$findings in $dir/findings"
  elif [ "$status" != 0 ]; then
    note="exit $status, see $log"
  fi
  # A slow unit (over libFuzzer's 10 s report mark) is worth a look but not a failure:
  # hangs end in a timeout finding.
  slowNote=""
  [ "$slow" -eq 0 ] || slowNote=" ($slow slow unit(s) in $dir/findings)"
  if [ -n "$note" ] || [ "$scratch" -gt 0 ]; then failed=1; fi
  printf '%-14s %10s %8s %13s %9s %8s %8s  %s\n' "$t" "${execs:-?}" "${speed:-?}" "${cov0:-?}>${cov1:-?}" \
    "${ft:-?}" "+$((after - before))" "$scratch" "${note:-none}$slowNote"
done
echo "${#targets[@]} targets in ${elapsed}s, $parallel at a time; logs, corpora and findings in $out"
exit "$failed"
