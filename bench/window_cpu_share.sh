#!/usr/bin/env bash
# The window's cost in a real X server without a GPU (Xvfb, Mesa's software OpenGL), side by side
# with DOSBox 0.74 emulating a 486 (25,000 fixed cycles, output=surface) that runs a small mode 13h
# loop of our own in the same X server at the same time:
#   1. each process's share of one core over 10 s of the rain scene (its own process only, not the
#      X server), and velquint's peak memory, for the CPU and the GPU scaling at 640x480, 960x720
#      and 1280x960 (the window opens at the largest multiple of 320x240 within 80% of the desktop);
#   2. how steadily the window presents during the rain (window_pacing_bench, both scalings, at
#      the display's refresh and with --sync demo at each of the demo's 70 refreshes a second);
#   3. the cost of one whole present (window_present_bench).
# usage: bench/window_cpu_share.sh [BUILD_DIR]   (default build/; installs xvfb and dosbox if absent)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rain_starts_s=17.5 # the rain scene begins 16.74 s after the window opens
measure_s=10
# window size, then the desktop it opens at that size in
sizes=("640x480 800x600" "960x720 1200x900" "1280x960 1600x1200")

"$root/scripts/setup.sh" --only xvfb dosbox

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The DOS side: a .COM of our own, assembled here byte by byte. In mode 13h it bumps 100 pixels
# a frame at scattered places (a step of 7919 bytes through the segment), waits for the vertical
# retrace as demos did, and ends on a key:
#   mov ax,13h / int 10h / mov ax,0A000h / mov es,ax / xor bx,bx
#   frame: mov cx,100
#   pixel: add bx,1EEFh / mov di,bx / inc byte es:[di] / loop pixel
#   mov dx,3DAh / wait while bit 3 of in al,dx is set, then while it is clear
#   mov ah,1 / int 16h / jz frame / mov ah,0 / int 16h / mov ax,3 / int 10h / ret
mkdir "$work/dos"
printf '\xB8\x13\x00\xCD\x10\xB8\x00\xA0\x8E\xC0\x31\xDB''\xB9\x64\x00''\x81\xC3\xEF\x1E\x89\xDF\x26\xFE\x05\xE2\xF5''\xBA\xDA\x03\xEC\xA8\x08\x75\xFB\xEC\xA8\x08\x74\xFB''\xB4\x01\xCD\x16\x74\xDF\xB4\x00\xCD\x16\xB8\x03\x00\xCD\x10\xC3' \
  > "$work/dos/RAIN13.COM"
cat > "$work/dosbox.conf" << EOF
[sdl]
fullscreen=false
output=surface
[render]
frameskip=0
aspect=false
scaler=normal2x
[cpu]
core=normal
cputype=auto
cycles=fixed 25000
[autoexec]
mount c "$work/dos"
c:
RAIN13.COM
EOF

start_x() { # start_x GEOMETRY: sets display and xpid
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3> "$work/displayfd" > /dev/null 2>&1 &
  xpid=$!
  pids+=("$xpid")
  read -r number < "$work/displayfd"
  rm -f "$work/displayfd"
  display=":$number"
}

cpu_ticks() { # cpu_ticks PID: user + system clock ticks so far, of all its threads
  local stat
  read -r -a stat < "/proc/$1/stat"
  echo $((stat[13] + stat[14]))
}

share() { # share TICKS SECONDS: percent of one core
  echo "scale=2; 100 * $1 / $(getconf CLK_TCK) / $2" | bc
}

alive() { # alive NAME PID: whether it still runs; says so on standard error when not
  kill -0 "$2" 2> /dev/null && return 0
  echo "$1 ended early:" >&2
  [[ $1 == velquint ]] && cat "$work/velquint.err" >&2
  return 1
}

measure() { # measure WINDOW DESKTOP SCALING: one line of the table; fails when a process ended
  local window=$1 desktop=$2 scaling=$3 dpid spid vpid v0 v1 d0 d1 t0 t1 seconds peak status=0
  start_x "${desktop}x24"
  (cd "$work" && HOME=$work SDL_AUDIODRIVER=dummy DISPLAY=$display exec dosbox -conf \
    "$work/dosbox.conf" > /dev/null 2>&1) &
  dpid=$!
  # A pipe that never delivers a key keeps the rain going.
  rm -f "$work/stdin"
  mkfifo "$work/stdin"
  sleep $((measure_s + 40)) > "$work/stdin" &
  spid=$!
  (cd "$work" && SDL_AUDIODRIVER=dummy VELQUINT_SCALING=$scaling DISPLAY=$display \
    exec "$build/velquint" < "$work/stdin" > /dev/null 2> "$work/velquint.err") &
  vpid=$!
  pids=("$xpid" "$dpid" "$spid" "$vpid")
  sleep "$rain_starts_s"
  if alive velquint "$vpid" && alive dosbox "$dpid"; then
    v0=$(cpu_ticks "$vpid")
    d0=$(cpu_ticks "$dpid")
    t0=$(date +%s.%N)
    sleep "$measure_s"
    if alive velquint "$vpid" && alive dosbox "$dpid"; then
      v1=$(cpu_ticks "$vpid")
      d1=$(cpu_ticks "$dpid")
      t1=$(date +%s.%N)
      seconds=$(echo "$t1 - $t0" | bc)
      peak=$(awk '/VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$vpid/status")
      vshare=$(share $((v1 - v0)) "$seconds")
      dshare=$(share $((d1 - d0)) "$seconds")
      printf '%-9s %-8s %9s%% %8s%% %10s %7s\n' "$window" "$scaling" "$vshare" "$dshare" \
        "$(echo "scale=3; $vshare / $dshare" | bc)" "$peak"
    else
      status=1
    fi
  else
    status=1
  fi
  kill -TERM "$vpid" "$dpid" "$spid" 2> /dev/null || true
  wait "$vpid" "$dpid" "$spid" 2> /dev/null || true
  kill "$xpid"
  wait "$xpid" 2> /dev/null || true
  pids=()
  return $status
}

[[ -f "$build/velquint.dat" ]] && cp "$build/velquint.dat" "$work/"
printf '%-9s %-8s %10s %9s %10s %7s\n' window scaling velquint dosbox "ratio" "peak"
for entry in "${sizes[@]}"; do
  read -r window desktop <<< "$entry"
  for scaling in cpu gpu; do
    for try in 1 2 3; do
      measure "$window" "$desktop" "$scaling" && break
      echo "(again: try $((try + 1)))" >&2
    done
  done
done

start_x 1600x1200x24
for scaling in cpu gpu; do
  echo "presents during the rain, $scaling scaling, 1280x960 window:"
  DISPLAY=$display SDL_AUDIODRIVER=dummy VELQUINT_SCALING=$scaling "$build/window_pacing_bench" \
    2>&1 | grep BM_
done
for scaling in cpu gpu; do
  echo "one present, $scaling scaling, 1280x960 window:"
  DISPLAY=$display VELQUINT_SCALING=$scaling "$build/window_present_bench" \
    --benchmark_min_time=2 2>&1 | grep BM_
done
