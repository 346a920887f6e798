#!/usr/bin/env bash
# Times plain Lua 5.1 scripts under velandra-lua (our dialect) and Debian's
# lua5.1, and prints each script's time ratio and their geometric mean.
# Times are CPU times (user + system) of the interpreter process: on a
# shared, busy machine they vary far less than wall-clock times. With
# --instructions, valgrind's count of executed instructions is compared
# instead (one short run each): exact, and blind to machine load.
# Usage: compare.sh [--instructions] [path/to/velandra-lua] [runs per interpreter]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode=time
if [ "${1:-}" = "--instructions" ]; then
  mode=instructions; shift
  command -v valgrind >/dev/null || { echo "compare.sh: --instructions needs valgrind" >&2; exit 1; }
fi
ours="${1:-$here/../../../build/velandra-lua}"
runs="${2:-7}"
stock="$(command -v lua5.1 || true)"

if [ ! -x "$ours" ]; then echo "compare.sh: no velandra-lua at $ours" >&2; exit 1; fi
if [ -z "$stock" ]; then echo "compare.sh: lua5.1 is not installed" >&2; exit 1; fi

# run_ns INTERPRETER SCRIPT: CPU time of one run in nanoseconds, or the
# number of instructions it executed.
run_ns() {
  if [ "$mode" = instructions ]; then
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" "$2" 1 2>&1 >/dev/null |
      awk '/Collected/ { print $4 }'
    return
  fi
  python3 - "$1" "$2" <<'PY'
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print(int((r.ru_utime + r.ru_stime) * 1e9))
PY
}

out="$(mktemp)"
trap 'rm -f "$out"' EXIT

[ "$mode" = instructions ] && runs=1
printf '%-12s %12s %12s %8s  (%s)\n' script velandra-lua lua5.1 ratio "$mode"
ratios=()
for script in "$here"/lua/*.lua; do
  name="$(basename "$script" .lua)"
  "$ours" "$script" > "$out"; want="$(cat "$out")"
  "$stock" "$script" > "$out"
  if [ "$(cat "$out")" != "$want" ]; then
    echo "compare.sh: $name gives different output under the two interpreters" >&2; exit 1
  fi
  # Alternate the interpreters and keep each one's best time: the least
  # disturbed run is the closest to the real cost.
  best_ours=0; best_stock=0
  for ((i = 0; i < runs; i++)); do
    t=$(run_ns "$ours" "$script");  if [ $best_ours -eq 0 ] || [ "$t" -lt $best_ours ]; then best_ours=$t; fi
    t=$(run_ns "$stock" "$script"); if [ $best_stock -eq 0 ] || [ "$t" -lt $best_stock ]; then best_stock=$t; fi
  done
  ratio=$(awk -v a="$best_ours" -v b="$best_stock" 'BEGIN { printf "%.3f", a / b }')
  ratios+=("$ratio")
  awk -v n="$name" -v a="$best_ours" -v b="$best_stock" -v r="$ratio" -v m="$mode" \
    'BEGIN { u = m == "time" ? "ms" : "M "; printf "%-12s %10.1f%s %10.1f%s %8s\n", n, a / 1e6, u, b / 1e6, u, r }'
done

printf '%s\n' "${ratios[@]}" |
  awk -v m="$mode" '{ s += log($1); n++ } END { printf "geometric mean ratio of %s (velandra-lua / lua5.1): %.3f\n", m, exp(s / n) }'
