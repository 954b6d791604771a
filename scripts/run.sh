#!/usr/bin/env bash
# Sets up, builds what running needs (the programs and the song, not the tests, benchmarks or
# fuzzer) into build/, and runs the demo in the current folder; velquint finds the song next to
# itself. Options go to velquint (./run.sh --help). Without a display the run is recorded
# instead (--help and --version still answer): a video when ffmpeg is there, else the frames. With --web [PORT], builds the page and
# serves it on http://127.0.0.1:8000/ (or PORT) instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ${1:-} == --web ]]; then
  "$root/scripts/web.sh" build
  exec "$root/scripts/web.sh" serve "${2:-}"
fi
build="$root/build"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -- velquint velquint-capture velquint_song >&2

record() {
  local out="$build/capture"
  rm -rf "$out"
  if command -v ffmpeg > /dev/null; then
    echo "run: no display; recording the demo as a video with velquint-capture" >&2
    "$build/velquint-capture" --out "$out" --key-at 30000 --video "$out/velquint.mp4" > /dev/null
    echo "$out/velquint.mp4"
  else
    echo "run: no display and no ffmpeg; recording the demo's frames with velquint-capture" >&2
    "$build/velquint-capture" --out "$out" --key-at 30000 > /dev/null
    echo "$out/frames"
  fi
}

# --help and --version (or a prefix of them, as velquint takes it) need no display.
asks_only() {
  local arg
  for arg in "$@"; do
    [[ ${#arg} -ge 3 && ( --help == "$arg"* || --version == "$arg"* ) ]] && return 0
  done
  return 1
}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" ]]; then
  asks_only "$@" && exec "$build/velquint" "$@"
  (($# == 0)) || echo "run: no display: the window's options ($*) are left out" >&2
  record
  exit 0
fi
code=0
"$build/velquint" "$@" || code=$?
# 2 without options: the display would not open (with options it may be a bad command line).
if [[ $code -eq 2 && $# -eq 0 ]]; then
  record
  exit 0
fi
exit $code
