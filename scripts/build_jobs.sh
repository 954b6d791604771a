# Sourced by the scripts that build: how many jobs a build (and ctest) runs at once, as CMake
# takes it: CMAKE_BUILD_PARALLEL_LEVEL when it is set, else every core.
# shellcheck shell=bash
build_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
