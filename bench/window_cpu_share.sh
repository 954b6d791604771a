#!/usr/bin/env bash
# Measures the window in a real X server (Xvfb, software OpenGL):
#   1. the CPU share of `velquint` over the rain scene (its own process only, not the X server);
#   2. the cost of one present at 1280x960 (window_present_bench, on a 1600x1200 desktop).
# usage: bench/window_cpu_share.sh [BUILD_DIR]   (default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rain_starts_s=17.5   # the rain scene begins 16.74 s after the window opens
measure_s=10

work=$(mktemp -d)
trap 'kill ${vpid:-} ${xpid:-} ${spid:-} 2> /dev/null || true; rm -rf "$work"' EXIT

start_x() {  # start_x GEOMETRY: sets display and xpid
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3> "$work/displayfd" > /dev/null 2>&1 &
  xpid=$!
  read -r number < "$work/displayfd"
  rm -f "$work/displayfd"
  display=":$number"
}

start_x 1280x1024x24
[[ -f "$build/velquint.dat" ]] && cp "$build/velquint.dat" "$work/"
# A pipe that never delivers a key keeps the rain going.
mkfifo "$work/stdin"
sleep $((measure_s + 30)) > "$work/stdin" &
spid=$!
(cd "$work" && DISPLAY=$display exec "$build/velquint" < "$work/stdin" > /dev/null 2>&1) &
vpid=$!
tick=$(getconf CLK_TCK)
sleep "$rain_starts_s"
read -r _ _ _ _ _ _ _ _ _ _ _ _ _ u0 s0 _ < "/proc/$vpid/stat"
t0=$(date +%s.%N)
sleep "$measure_s"
read -r _ _ _ _ _ _ _ _ _ _ _ _ _ u1 s1 _ < "/proc/$vpid/stat"
t1=$(date +%s.%N)
share=$(echo "scale=2; 100 * ($u1 + $s1 - $u0 - $s0) / $tick / ($t1 - $t0)" | bc)
echo "velquint CPU share over ${measure_s} s of the rain scene: ${share}% of one core"
kill -TERM "$vpid" "$spid"
wait "$vpid" 2> /dev/null || true
kill "$xpid"
wait "$xpid" 2> /dev/null || true

start_x 1600x1200x24
DISPLAY=$display "$build/window_present_bench" --benchmark_min_time=2
