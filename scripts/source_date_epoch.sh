#!/usr/bin/env bash
# Prints the time every date stamp in what the project packs takes (SOURCE_DATE_EPOCH, seconds
# since 1970): the variable's own value when it is set, else the last commit's time, from git
# in a checkout or from scripts/commit_time.txt in a source tarball (git archive writes it
# there). Never the clock: the same sources give the same files, whenever they are built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -n "${SOURCE_DATE_EPOCH:-}" ]]; then
  time=$SOURCE_DATE_EPOCH
elif [[ -e "$root/.git" ]] && command -v git > /dev/null; then
  time=$(git -C "$root" log -1 --format=%ct)
else
  time=$(< "$root/scripts/commit_time.txt")
fi
if ! [[ $time =~ ^[0-9]+$ ]]; then
  echo "source_date_epoch: no commit time here ('$time'): set SOURCE_DATE_EPOCH" >&2
  exit 1
fi
echo "$time"
