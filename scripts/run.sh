#!/usr/bin/env bash
# Sets up, builds and runs the demo from build/, where the song is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build
cd "$root/build"
if ./velquint "$@"; then
  exit 0
else
  code=$?
fi
if [[ $code -eq 2 ]]; then
  echo "run: recording the demo with velquint-capture into build/capture instead" >&2
  exec ./velquint-capture --out capture --force --key-at 30000
fi
exit $code
