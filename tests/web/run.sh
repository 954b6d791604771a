#!/usr/bin/env bash
# The page's tests: node's test runner driving headless Chromium and Firefox ESR from Debian
# through puppeteer-core (no browser download), with axe-core, the accessibility checker.
# Expects build-web/ (scripts/web.sh build) and the native velquint-capture web.sh builds beside
# it (or one in VELQUINT_BUILD_DIR); installs what else it needs.
# Firefox plays Web Audio only into a real output, so it gets a PulseAudio of its own with a
# silent sink for the run (Chromium's headless output needs none).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work="$root/build-web/.build"
puppeteer_version=24.8.2
axe_version=4.10.3

need=()
command -v chromium > /dev/null || need+=(chromium)
command -v firefox-esr > /dev/null || need+=(firefox-esr)
command -v pulseaudio > /dev/null || need+=(pulseaudio)
command -v node > /dev/null || need+=(nodejs)
command -v npm > /dev/null || need+=(npm)
((${#need[@]} == 0)) || "$root/scripts/setup.sh" --only "${need[@]}"
if [[ ! -d "$work/node/node_modules/puppeteer-core" || ! -d "$work/node/node_modules/axe-core" ]]; then
  echo "web tests: installing puppeteer-core $puppeteer_version and axe-core $axe_version from npm" >&2
  npm install --no-audit --no-fund --loglevel=error --prefix "$work/node" \
    "puppeteer-core@$puppeteer_version" "axe-core@$axe_version" > /dev/null
fi
build=${VELQUINT_BUILD_DIR:-$work/native}
[[ -x "$build/velquint-capture" ]] ||
  "$root/scripts/build.sh" "$build" -DVELQUINT_TESTS=OFF -- velquint-capture velquint_song > /dev/null
export NODE_PATH="$work/node/node_modules"
export VELQUINT_BUILD_DIR="$build"
cd "$root/tests/web"

# A sound server for this run only: its own runtime folder, a null sink, gone at the end.
sound=$(mktemp -d)
chmod 700 "$sound"
cleanup() {
  XDG_RUNTIME_DIR=$sound HOME=$sound pulseaudio --kill 2> /dev/null || true
  rm -rf "$sound"
}
trap cleanup EXIT
XDG_RUNTIME_DIR=$sound HOME=$sound pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
  --load=module-null-sink --load="module-native-protocol-unix auth-anonymous=1" \
  --log-target=file:"$sound/log" \
  2> /dev/null || { echo "web tests: PulseAudio did not start" >&2; cat "$sound/log" >&2; exit 1; }

# One file at a time: the real-time page must not share the CPU with the stepped run.
status=0
for browser in chromium firefox; do
  for suite in ./*.test.cjs; do
    echo "web tests: $suite in $browser" >&2
    if [[ $browser == firefox ]]; then
      XDG_RUNTIME_DIR=$sound VELQUINT_BROWSER=firefox timeout 900 node --test "$suite" || status=1
    else
      timeout 900 node --test "$suite" || status=1
    fi
  done
done
exit $status
