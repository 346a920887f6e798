#!/usr/bin/env bash
# Runs run.sh and test.sh from a copy of the checkout with stub set-up,
# cmake, ctest and game, and checks that every compiler run of both would see
# the same compiler-cache settings: a fresh clone that only ran ./run.sh
# reuses the cache of ./test.sh runs, and the other way round.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/clone/scripts" "$work/bin"
cp "$root/run.sh" "$root/test.sh" "$work/clone/"
cp "$root"/scripts/*.sh "$work/clone/scripts/"
printf '#!/bin/sh\nexit 0\n' > "$work/clone/scripts/setup.sh"
for tool in cmake ctest; do
  cat > "$work/bin/$tool" <<STUB
#!/bin/sh
echo "\${CCACHE_BASEDIR:-unset} \${CCACHE_NOHASHDIR:-unset} \${CCACHE_DEPEND:-unset}" >> "$work/\$ENV_LOG"
mkdir -p build/game && printf '#!/bin/sh\nexit 0\n' > build/game/velandra && chmod +x build/game/velandra
STUB
  chmod +x "$work/bin/$tool"
done

cd "$work/clone"
env -u CCACHE_BASEDIR -u CCACHE_NOHASHDIR -u CCACHE_DEPEND -u TEST_SH_TIMES ENV_LOG=run.env PATH="$work/bin:$PATH" ./run.sh >/dev/null
env -u CCACHE_BASEDIR -u CCACHE_NOHASHDIR -u CCACHE_DEPEND -u TEST_SH_TIMES ENV_LOG=test.env PATH="$work/bin:$PATH" ./test.sh >/dev/null

expected="$work/clone 1 1"
status=0
for log in run.env test.env; do
  if [ ! -s "$work/$log" ]; then echo "${log%.env}.sh ran no build" >&2; status=1; continue; fi
  while read -r line; do
    if [ "$line" != "$expected" ]; then
      echo "${log%.env}.sh builds with CCACHE_BASEDIR/CCACHE_NOHASHDIR/CCACHE_DEPEND '$line', expected '$expected'" >&2
      status=1
    fi
  done < "$work/$log"
done
exit $status
