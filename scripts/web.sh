#!/usr/bin/env bash
# The demo in a web page.
#   scripts/web.sh build         builds build-web/: index.html and everything it loads, each
#                                file that compresses also as .gz and .br beside it
#   scripts/web.sh serve [PORT]  serves build-web/ on http://127.0.0.1:PORT/ (8000 by default)
#   scripts/web.sh test          builds it and runs the page's tests in headless Chromium and Firefox
# Installs what it needs from Debian's packages (emscripten, chromium, firefox-esr) and npm
# (puppeteer-core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build_jobs.sh"
out="$root/build-web"
work="$out/.build"
xmp_version=4.5.0  # upstream: Debian 12's, with whatever fixes its point releases brought

# Debian's emscripten finds its node modules (acorn) in Debian's folder, whichever node runs it.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

need_packages() { "$root/scripts/setup.sh" --only "$@"; }

# libxmp from Debian's source package (scripts/debian_source.sh, kept in build-web/.build/apt),
# built for wasm32, small: no depackers or ProWizard (the song is a plain S3M).
build_libxmp() {
  local prefix="$work/libxmp"
  [[ -f "$prefix/lib/libxmp.a" ]] && return
  local src
  src=$("$root/scripts/debian_source.sh" fetch web "$work" libxmp "$xmp_version")
  echo "web: building libxmp for wasm32" >&2
  (cd "$src" &&
    CFLAGS=-Oz emconfigure ./configure --disable-shared --enable-static --host=wasm32 \
      --disable-depackers --disable-prowizard --prefix="$prefix" \
      > "$work/libxmp-configure.log" 2>&1 &&
    emmake make -j "$build_jobs" > "$work/libxmp-make.log" 2>&1 &&
    emmake make install > /dev/null 2>&1)
}

# The native programs the page needs, in a build of its own (build.sh, as run.sh builds): the
# song from velquint-compose, and velquint-capture, whose frames the page's tests compare with.
build_native() {
  "$root/scripts/build.sh" "$work/native" -DVELQUINT_TESTS=OFF "${werror[@]}" \
    -- velquint-compose velquint-capture velquint-icon velquint_song > /dev/null
}

# The icons of the installed page (the web app manifest, a phone's home screen): the icon
# tool's own, at the sizes browsers ask for.
page_icon_sizes=(32 128 256)
copy_icons() {
  rm -rf "$work/icons" "$out/icons"
  "$work/native/velquint-icon" "$work/icons"
  mkdir -p "$out/icons"
  for size in "${page_icon_sizes[@]}"; do
    cp "$work/icons/${size}x${size}/apps/velquint.png" "$out/icons/velquint-$size.png"
  done
}

# The page's list of its files and their sizes (files.json, for the loading screen's share and
# the service worker's cache), named by a version that is the hash of their contents; then each
# file that compresses as .gz and .br beside it, the same bytes on every build (gzip -n writes
# no name or time, brotli's settings are fixed), for a server to send as they are.
finish_page() {
  python3 "$root/scripts/web_files.py" "$out" "$root/web/sw.js"
  local file
  while IFS= read -r -d '' file; do
    gzip -9 -n -c "$file" > "$file.gz"
    brotli -q 11 -w 24 -c "$file" > "$file.br"
  done < <(find "$out" -path "$out/.build" -prune -o -type f \( -name '*.html' -o -name '*.js' \
    -o -name '*.json' -o -name '*.wasm' -o -name '*.data' -o -name '*.webmanifest' \) -print0)
}

# werror: the project's own builds (web.sh test) make warnings errors, a user's build does not.
build() {
  local werror=("$@")
  need_packages emscripten dpkg-dev cmake python3 brotli
  mkdir -p "$work"
  build_libxmp
  build_native
  emcmake cmake -S "$root/src/frontends/web" -B "$work/wasm" -DCMAKE_BUILD_TYPE=Release \
    -DVELQUINT_XMP_PREFIX="$work/libxmp" -DVELQUINT_SONG="$work/native/velquint.dat" \
    "${werror[@]}" > /dev/null
  cmake --build "$work/wasm" -j "$build_jobs" > /dev/null
  cp "$work/wasm/velquint-core.js" "$work/wasm/velquint-core.wasm" "$work/wasm/velquint-core.data" \
    "$out/"
  find "$out" -maxdepth 1 \( -name '*.gz' -o -name '*.br' \) -delete
  cp "$root/web/index.html" "$root/web/velquint.js" "$root/web/audio-worklet.js" \
    "$root/web/manifest.webmanifest" "$out/"
  copy_icons
  finish_page
  echo "web: built $out (serve it with scripts/web.sh serve)" >&2
}

# Python's own server with the page's encodings, types and cache rules (scripts/web_serve.py),
# on 127.0.0.1 only; a port it cannot have is said in one line, exit 2.
serve_folder() {
  exec python3 "$root/scripts/web_serve.py" "$1" "$out"
}

serve() {
  local port=${1:-8000}
  if ! [[ $port =~ ^[0-9]{1,5}$ ]] || ((10#$port < 1 || 10#$port > 65535)); then
    echo "web: the port must be a number from 1 to 65535, not '$port'" >&2
    exit 2
  fi
  port=$((10#$port))
  need_packages python3
  [[ -f "$out/index.html" ]] || build
  cd "$out"
  serve_folder "$port"
}

case ${1:-} in
  build) build ;;
  serve) serve "${2:-}" ;;
  test)
    build -DVELQUINT_WERROR=ON
    exec "$root/tests/web/run.sh"
    ;;
  *)
    echo "usage: scripts/web.sh build | serve [PORT] | test" >&2
    exit 2
    ;;
esac
