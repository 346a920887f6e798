#!/usr/bin/env bash
# What a cold ./test.sh costs on a two-core machine: a fresh clone of the committed tree, an
# empty compiler cache, every phase (set-up, both builds, both test runs) pinned to the given
# cores, each phase's wall and CPU time (user+sys, its children included) printed beside the goal.
#
#   bench/test_cost.sh [-c CPUS] [-k] [-t TIMES_FILE]
#     -c CPUS   cores to pin to, as taskset takes them (default 0,1)
#     -k        keep the scratch folder (clone, builds, logs) and print where it is
#     -t FILE   print the table of a times file an earlier run wrote, run nothing
#
# On a machine others share, the wall figures wait for their cores; the CPU sum is what two
# cores must get through, so the estimate beside the measured wall is CPU/2 for the parallel
# phases plus the set-up and the configure steps, which run one process at a time.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
goal_minutes=45

cpus=0,1
keep=0
times_file=""
while getopts "c:kt:" opt; do
  case $opt in
    c) cpus=$OPTARG ;;
    k) keep=1 ;;
    t) times_file=$OPTARG ;;
    *) sed -n '2,12p' "$0" >&2; exit 2 ;;
  esac
done

report() {
  awk -v goal="$goal_minutes" '
    { wall[NR] = $2; cpu[NR] = $3 + $4; name[NR] = $1; tw += $2; tc += $3 + $4
      # Set-up and configuring use one core at a time; builds and test runs use both.
      est += ($1 ~ /^(setup|configure)/) ? $2 : ($3 + $4) / 2 }
    END {
      printf "%-26s %10s %14s\n", "phase", "wall s", "CPU s (u+s)"
      for (i = 1; i <= NR; ++i) printf "%-26s %10.0f %14.0f\n", name[i], wall[i], cpu[i]
      printf "%-26s %10.0f %14.0f\n", "total", tw, tc
      printf "\ncold ./test.sh on 2 cores, measured wall:  %5.1f min   (goal <= %d min)  %s\n",
             tw / 60, goal, (tw / 60 <= goal) ? "met" : "over"
      printf "cold ./test.sh on 2 cores, CPU estimate:   %5.1f min   (goal <= %d min)  %s\n",
             est / 60, goal, (est / 60 <= goal) ? "met" : "over"
    }' "$1"
}

if [ -n "$times_file" ]; then
  report "$times_file"
  exit 0
fi

scratch=$(mktemp -d /tmp/velandra-test-cost.XXXXXX)
if [ $keep -eq 0 ]; then trap 'rm -rf "$scratch"' EXIT; fi
git clone -q "$here" "$scratch/velandra"
mkdir -p "$scratch/ccache"
ncpu=$(taskset -c "$cpus" nproc)
echo "test_cost: cold ./test.sh of $(git -C "$here" rev-parse --short HEAD) on cores $cpus ($ncpu), in $scratch"
status=0
# ./test.sh's own set-up fetches the third-party sources into the fresh clone.
(cd "$scratch/velandra" && CCACHE_DIR="$scratch/ccache" TEST_SH_TIMES="$scratch/times" \
   taskset -c "$cpus" ./test.sh >"$scratch/test.log" 2>&1) || status=$?
if [ $status -ne 0 ]; then
  echo "test_cost: ./test.sh failed ($status); its log's end:" >&2
  tail -n 30 "$scratch/test.log" >&2
fi
# The costliest tests of each build (their wall time, as the run had them).
for dir in build build-asan; do
  data="$scratch/velandra/$dir/Testing/Temporary/CTestCostData.txt"
  [ -f "$data" ] || continue
  echo "costliest tests in $dir (wall s):"
  awk '/^---/ { exit } NF == 3 { printf "%10.1f  %s\n", $3, $1 }' "$data" | sort -rn | head -n 8
done
echo
report "$scratch/times"
[ $keep -eq 1 ] && echo "test_cost: kept $scratch"
exit $status
