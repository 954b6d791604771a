#!/usr/bin/env bash
# The page's transfer size, start and CPU in the rain (bench/web_page.cjs), and beside it the
# window's CPU over the same 10 s of rain in Xvfb at the same size.
# usage: bench/web_page.sh [BUILD_DIR]   (default build/; builds build-web/ first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
"$root/scripts/web.sh" build
export NODE_PATH="$root/build-web/.build/node/node_modules" VELQUINT_BUILD_DIR="$build"
[[ -d "$NODE_PATH/puppeteer-core" ]] || npm install --no-audit --no-fund --loglevel=error \
  --prefix "$root/build-web/.build/node" puppeteer-core@24.8.2 > /dev/null
node "$root/bench/web_page.cjs"

"$root/scripts/setup.sh" --only xvfb
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1200x900x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true' EXIT
sleep 1
cd "$build"
DISPLAY=$display SDL_AUDIODRIVER=dummy ./velquint < /dev/null > /dev/null 2>&1 &
window=$!
sleep 17.5
ticks() { awk '{ print $14 + $15 }' "/proc/$window/stat"; }
before=$(ticks)
sleep 10
after=$(ticks)
kill "$window" 2> /dev/null || true
awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" \
  'BEGIN { printf "cpu: the window (velquint, its own process) in Xvfb, 10 s of rain at 960x720: %.1f%% of one core\n", 100 * t / hz / 10 }'
