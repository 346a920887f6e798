#!/bin/bash
# Start-up and quit of the game on an X server, as a player's desktop has one: a virtual one
# (Xvfb, with no window manager) started for the run on a free display, installed first when it
# is missing. Arguments go to bench_start_quit (runs, an earlier build's velandra).
# Usage: bench/game/app/start_quit/x11_quit.sh [build folder] [runs] [earlier velandra]
set -euo pipefail
build=${1:-build}
shift || true
probe="$build/bench/game/app/start_quit/bench_start_quit"
[ -x "$probe" ] || { echo "build $probe first" >&2; exit 1; }
if ! command -v Xvfb >/dev/null; then
  apt-get install -y xvfb >/dev/null || { apt-get update >/dev/null && apt-get install -y xvfb >/dev/null; }
fi
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.05
done
DISPLAY=":$display" "$probe" "$@" --x11
