#!/usr/bin/env bash
# The one way this project configures and builds a native build folder, for run.sh, web.sh,
# package.sh and test.sh alike:
#   scripts/build.sh DIR [--hardened] [CMAKE_OPTION...] [-- TARGET...]
# DIR is taken from the project's root unless it is absolute. A folder keeps the build type it
# was configured with (RelWithDebInfo in a new one, CMakeLists.txt) unless an option sets
# CMAKE_BUILD_TYPE, so run.sh builds in what test.sh configured; without targets, everything is
# built. --hardened adds the flags a Debian package is built with (dpkg-buildflags with every
# hardening feature: fortified functions, stack protector, format checks, relro and bindnow).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build_jobs.sh"
dir=$1
shift
[[ $dir == /* ]] || dir=$root/$dir
options=()
targets=()
debian_flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
while (($# > 0)); do
  case $1 in
    --)
      shift
      targets=("$@")
      break
      ;;
    --hardened)
      options+=("-DCMAKE_CXX_FLAGS=$(debian_flags CXXFLAGS) $(debian_flags CPPFLAGS)"
        "-DCMAKE_EXE_LINKER_FLAGS=$(debian_flags LDFLAGS)")
      ;;
    *) options+=("$1") ;;
  esac
  shift
done
cmake -S "$root" -B "$dir" "${options[@]}" > /dev/null
build=(cmake --build "$dir" -j "$build_jobs")
for target in "${targets[@]}"; do
  build+=(--target "$target")
done
"${build[@]}"
