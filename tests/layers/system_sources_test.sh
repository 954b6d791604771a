#!/usr/bin/env bash
# system_sources_test.sh: each system's build takes the files no system claims and those of its
# own list in cmake/sources.cmake, never another system's; a file named for a system that stands
# in no list stops the configure rather than being built everywhere.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cmake"
cp "$root/cmake/sources.cmake" "$work/cmake/"
# A project of no language: configured for any system without its compilers.
cat > "$work/CMakeLists.txt" << 'LIST'
cmake_minimum_required(VERSION 3.20)
project(system_sources NONE)
include(${CMAKE_CURRENT_LIST_DIR}/cmake/sources.cmake)
velquint_folder_sources(sources frontends/common frontends/capture)
foreach(source ${sources})
  file(RELATIVE_PATH relative ${VELQUINT_SOURCE_DIR} ${source})
  message("${relative}")
endforeach()
LIST
status=0
# system, a file that is there besides the usual ones (or none), the files taken (sorted), or
# "refused"
cases=(
  'Linux||frontends/capture/capture.cpp frontends/capture/video_encoder.cpp frontends/capture/video_encoder_posix.cpp frontends/common/platform_linux.cpp frontends/common/platform_posix.cpp frontends/common/png_writer.cpp'
  'Windows||frontends/capture/capture.cpp frontends/capture/video_encoder.cpp frontends/capture/video_encoder_windows.cpp frontends/common/platform_windows.cpp frontends/common/png_writer.cpp'
  'Linux|frontends/common/platform_macos.cpp|refused'
  'Windows|frontends/capture/video_encoder_macos.cpp|refused'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r system extra expected <<< "$entry"
  rm -rf "$work/src"
  mkdir -p "$work/src/frontends/common" "$work/src/frontends/capture"
  for file in common/platform_posix.cpp common/platform_linux.cpp common/platform_windows.cpp \
    common/png_writer.cpp \
    capture/capture.cpp capture/video_encoder.cpp capture/video_encoder_posix.cpp \
    capture/video_encoder_windows.cpp capture/main.cpp \
    $extra; do
    touch "$work/src/frontends/${file#frontends/}"
  done
  rm -rf "$work/build"
  if taken=$(cmake -S "$work" -B "$work/build" -DCMAKE_SYSTEM_NAME="$system" 2>&1 > /dev/null); then
    got=$(sort <<< "$taken" | paste -sd ' ')
  else
    got=refused
  fi
  if [[ $got != "$expected" ]]; then
    echo "system_sources_test: $system${extra:+ with $extra} took '$got', not '$expected'" >&2
    status=1
  fi
done
exit $status
