#!/usr/bin/env bash
# Sets up, then runs the stages below in order and reports each. A failed stage does not stop
# the ones after it; the exit code is 1 when any failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build_jobs.sh"

# Builds DIR with build.sh, warnings as errors, and runs its tests. The cmake options come
# before a "--", ctest's after it.
build_and_test() {
  local dir=$1 options=()
  shift
  while (($# > 0)) && [[ $1 != -- ]]; do
    options+=("$1")
    shift
  done
  (($# > 0)) && shift
  "$root/scripts/build.sh" "$dir" -DVELQUINT_WERROR=ON "${options[@]}" &&
    (cd "$root/$dir" && ctest --output-on-failure -j "$build_jobs" "$@" < /dev/null)
}

# The g++ stage builds as a distribution does, Release with Debian's hardening flags, where g++
# warns about what RelWithDebInfo lets pass.
stage_gcc() { build_and_test build --hardened -DCMAKE_BUILD_TYPE=Release; }
stage_sanitizers() { build_and_test build-asan -DVELQUINT_SANITIZE=ON; }
stage_clang() { build_and_test build-clang -DCMAKE_CXX_COMPILER=clang++; }
# 64-bit ARM under qemu-user. Left out there: the window's suites (tests/sdl, labelled sdl: an X
# server and an audio device), the window program's sound, the install test, the tests that
# fork (a forked child hangs under qemu-user), and the child-process tests that start the test
# program itself or the capture with the stand-in ffmpeg (qemu-user runs no ARM child without
# binfmt_misc, and posix_spawn there cannot report a failed exec).
stage_aarch64() {
  local left_out='^(VelquintSound\.|install$|(StartMusicFailures|DosFiles)\.Unreadable'
  left_out+='|PlatformChild\.|VideoEncoder\.|CaptureFaults\.AHungFfmpeg)'
  build_and_test build-aarch64 "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -- -LE '^sdl$' -E "$left_out"
}
# 64-bit Windows with mingw-w64, the unit suites under wine (scripts/windows.sh).
stage_windows() { "$root/scripts/windows.sh" test < /dev/null; }
stage_same_frames() {
  "$root/scripts/same_frames.sh" build build-clang build-aarch64 build-windows/build
}
# The page from a native build of its own, as from a fresh clone (not the g++ stage's build/).
stage_web() { "$root/scripts/web.sh" test < /dev/null; }

# The cheap artefacts of a release made twice, the second time varied (check_reproducible.sh).
stage_reproducible() { "$root/scripts/check_reproducible.sh" < /dev/null; }

stages=(gcc sanitizers clang aarch64 windows same_frames web reproducible)
describe() {
  case $1 in
    gcc) echo "g++, Release with Debian's hardening flags: build and every test" ;;
    sanitizers) echo "g++ with AddressSanitizer and UndefinedBehaviorSanitizer: every test" ;;
    clang) echo "clang++: build and every test" ;;
    aarch64) echo "g++ for 64-bit ARM in Release, tests under qemu-user" ;;
    windows) echo "mingw-w64 g++ for 64-bit Windows, tests under wine" ;;
    same_frames)
      echo "the same seeded run gives the same frames with g++, clang++, on ARM and on Windows"
      ;;
    web) echo "web: the page in headless Chromium and Firefox" ;;
    reproducible)
      echo "the source tarball and the Debian package, built twice with reprotest, the same"
      ;;
  esac
}

"$root/scripts/setup.sh" packages.txt packages-test.txt packages-cross-aarch64.txt \
  packages-cross-windows.txt || exit 1
failed=()
for stage in "${stages[@]}"; do
  echo "== $stage: $(describe "$stage")" >&2
  started=$SECONDS
  if "stage_$stage"; then
    echo "== $stage: passed in $((SECONDS - started)) s" >&2
  else
    echo "== $stage: FAILED after $((SECONDS - started)) s" >&2
    failed+=("$stage")
  fi
done
if ((${#failed[@]} > 0)); then
  echo "== failed: ${failed[*]}" >&2
  exit 1
fi
echo "== all stages passed" >&2
