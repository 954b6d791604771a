#!/usr/bin/env bash
# Checks the program's C++ files (src/ and tools/) against .clang-tidy at the root, as the build
# in BUILD_DIR compiles them (its compile_commands.json):
#   scripts/check_tidy.sh BUILD_DIR [CLANG_FLAG...]
# The flags are added to each file's compile. Without clang-tidy the check is skipped: exit 77,
# which CTest reports as a skipped test.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
if [[ -z $tidy ]]; then
  echo "tidy: clang-tidy is not installed (scripts/setup.sh packages-test.txt installs it)" >&2
  exit 77
fi
commands=$build/compile_commands.json
if [[ ! -f $commands ]]; then
  echo "tidy: no $commands: configure the build with CMake first" >&2
  exit 1
fi
mapfile -t files < <(sed -nE 's/^ *"file": "(.*)",?$/\1/p' "$commands" |
  grep -E "^$root/(src|tools)/" | sort -u)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "tidy: $commands names none of the program's files" >&2
  exit 1
fi
extra=(--extra-arg=-Wno-unknown-warning-option)
for flag in "$@"; do extra+=("--extra-arg=$flag"); done
# A few files a run, four runs at once; each names every finding it has as an error.
printf '%s\0' "${files[@]}" |
  xargs -0 -n 8 -P 4 "$tidy" -p "$build" --quiet "${extra[@]}" 2> >(grep -v ' warnings\? generated' >&2)
