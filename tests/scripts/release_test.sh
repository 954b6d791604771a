#!/usr/bin/env bash
# release_test.sh: a --work folder that scripts/release.sh did not make is refused before
# anything is removed or made, so a folder given by mistake keeps its files. Skipped (77)
# outside a git checkout, where there is no release to make.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
git -C "$root" rev-parse --verify -q HEAD > /dev/null 2>&1 || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/mine"
echo precious > "$work/mine/keep"
"$root/scripts/release.sh" --work "$work/mine" --only source > "$work/out" 2> "$work/err"
code=$?
status=0
if ((code != 2)); then
  echo "FAIL: exit $code, not 2: $(cat "$work/err")"
  status=1
fi
if [[ "$(cat "$work/mine/keep" 2> /dev/null)" != precious ]]; then
  echo "FAIL: the folder's own file was removed"
  status=1
fi
grep -q "no earlier release's work folder" "$work/err" || {
  echo "FAIL: the refusal does not say why: $(cat "$work/err")"
  status=1
}
exit $status
