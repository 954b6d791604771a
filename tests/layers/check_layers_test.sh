#!/usr/bin/env bash
# check_layers_test.sh: the layers check refuses each include that crosses a layer, whatever its
# case, and lets the allowed ones through: one include a tree, checked alone.
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# file, the include it holds, 0 when allowed or 1 when refused
cases=(
  'frontends/web/page.cpp|frontends/common/picture_geometry.h|0'
  'frontends/web/page.cpp|frontends/sdl/picture_geometry.h|1'
  'frontends/web/page.cpp|frontends/SDL/picture_geometry.h|1'
  'frontends/web/page.cpp|frontends/capture/capture.h|1'
  'frontends/capture/capture.cpp|frontends/sdl/window.h|1'
  'frontends/capture/capture.cpp|frontends/Web/page.h|1'
  'frontends/capture/capture.cpp|frontends/common/shown_picture.h|0'
  'frontends/sdl/window.cpp|frontends/capture/capture.h|1'
  'frontends/sdl/window.cpp|frontends/web/page.h|1'
  'frontends/sdl/window.cpp|SDL.h|0'
  'frontends/sdl/window.cpp|frontends/common/frame_picture.h|0'
  'frontends/common/frame_picture.cpp|sdl.h|1'
  'demo/demo_main.cpp|frontends/common/frame_picture.h|1'
  'frontends/common/shown_picture.cpp|pc/vga.h|0'
  'frontends/common/png_writer.cpp|png.h|0'
  'frontends/common/platform_posix.cpp|unistd.h|0'
  'frontends/common/frame_picture.cpp|frontends/common/picture_geometry.h|0'
  'frontends/common/frame_picture.cpp|demo/demo_main.h|1'
  'frontends/common/frame_picture.cpp|effects/rain_drops.h|1'
  'frontends/common/frame_picture.cpp|music/start_music.h|1'
  'frontends/common/frame_picture.cpp|Assets/logo_art.h|1'
  'frontends/common/frame_picture.cpp|frontends/capture/capture.h|1'
  'frontends/common/frame_picture.cpp|frontends/sdl/window.h|1'
  'frontends/common/frame_picture.cpp|frontends/web/page.h|1'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file include refused <<< "$entry"
  rm -rf "$work/src" && mkdir -p "$work/src/$(dirname "$file")"
  echo "#include \"$include\"" > "$work/src/$file"
  "$check" "$work/src" > /dev/null 2>&1
  got=$?
  if [[ $got != "$refused" ]]; then
    echo "check_layers_test: $file including $include gave $got, not $refused" >&2
    status=1
  fi
done
exit $status
