#!/usr/bin/env bash
# Records the same seeded run with each build's velquint-capture and checks that the frames, the
# trace and the music are byte for byte the same, and so are the songs the builds composed: the
# demo's arithmetic is its own, whatever the compiler, the CPU and the system.
#   same_frames.sh BUILD_DIR...   (a cross build's velquint-capture runs it through the emulator)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(($# >= 2)) || { echo "usage: same_frames.sh BUILD_DIR BUILD_DIR..." >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=""
status=0
for dir in "$@"; do
  build="$root/$dir"
  capture="$build/velquint-capture"
  out="$work/$dir"
  mkdir -p "$out"
  cp "$build/velquint.dat" "$out/velquint.dat"
  (cd "$out" && timeout 600 "$capture" --out run --seed 77 --key-after-passes 1500 --frames raw \
    --frames-on wait --trace --wav > /dev/null)
  frames=$(find "$out/run/frames" -type f | wc -l)
  if [[ -z "$first" ]]; then
    first=$dir
    echo "same_frames: $dir recorded $frames frames" >&2
  elif diff -rq "$work/$first" "$out" >&2; then
    echo "same_frames: $dir gives the same song, frames, trace and music as $first" >&2
  else
    echo "same_frames: $dir differs from $first (above)" >&2
    status=1
  fi
done
exit $status
