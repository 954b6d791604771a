#!/usr/bin/env bash
# Checks who includes whom (src/README.md): only the front ends see SDL, only music and the front
# ends see libxmp, demo/effects/assets/pc stay below the folders that use them, frontends/common
# stands on the PC alone (and libpng and the system), and a front end uses no other front end,
# only frontends/common. Case is ignored, as in the file systems of Windows and macOS an include
# of "frontends/SDL/window.h" finds the same file.
#   check_layers.sh [SRC_DIR]   (the project's src/ unless given)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "${1:-$root/src}" || exit 2
status=0
check() {  # folder, forbidden include pattern, why
  local hits
  hits=$(grep -rEin "#include *[<\"]($2)" "$1" 2>/dev/null)
  if [[ -n "$hits" ]]; then
    echo "layers: $1 must not include $3:" >&2
    echo "$hits" >&2
    status=1
  fi
}
check pc 'SDL|xmp|assets/|demo/|effects/|music/|frontends/' 'anything above the PC'
check assets 'SDL|xmp|demo/|effects/|music/|frontends/' 'SDL, libxmp, or the code that uses assets'
check effects 'SDL|xmp|demo/|music/|frontends/' 'SDL, libxmp, demo, music or the front ends'
check demo 'SDL|xmp|frontends/|music/(xmp|silent|offline|audio)' 'SDL, libxmp, the players or the front ends'
check music 'SDL|demo/|effects/|assets/|frontends/' 'SDL, demo, effects, assets or the front ends'
check frontends/common 'SDL|xmp|assets/|demo/|effects/|music/|frontends/(capture|sdl|web)/' \
  'anything but the PC, libpng and the system (SDL, libxmp, the demo or a front end)'
check frontends/capture 'SDL|frontends/(sdl|web)/' 'SDL or another front end'
check frontends/sdl 'frontends/(capture|web)/' 'another front end'
check frontends/web 'SDL|png|frontends/(sdl|capture)/' \
  'SDL, libpng (the page draws and plays by itself) or another front end'
exit $status
