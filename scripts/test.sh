#!/usr/bin/env bash
# Sets up, then builds and runs every test twice: a normal build and one with AddressSanitizer
# and UndefinedBehaviorSanitizer; then the web build and its tests in a browser.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build
"$root/scripts/build.sh" build-asan -DVELQUINT_SANITIZE=ON
status=0
for dir in build build-asan; do
  echo "== tests in $dir" >&2
  (cd "$root/$dir" && ctest --output-on-failure -j "$(nproc)" < /dev/null) || status=1
done
echo "== web: the page in headless Chromium" >&2
"$root/scripts/web.sh" test < /dev/null || status=1
exit $status
