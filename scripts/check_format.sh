#!/usr/bin/env bash
# Checks that every tracked C++ file is as clang-format writes it (.clang-format at the root).
# To put a file right: clang-format -i FILE.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if ! command -v clang-format > /dev/null; then
  echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench tools -name '*.cpp' -o -name '*.h' | sort)
fi
# One run over all of them; it names each place that differs.
mapfile -t differing < <(clang-format --dry-run "${files[@]}" 2>&1 |
  sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (warning|error): .*/\1/p' | sort -u)
for file in "${differing[@]}"; do
  echo "format: $file is not as clang-format writes it; run clang-format -i $file" >&2
done
[[ ${#differing[@]} -eq 0 ]]
