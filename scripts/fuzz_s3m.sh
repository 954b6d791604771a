#!/usr/bin/env bash
# A short libFuzzer run of the S3M reading and load: fuzz_s3m.sh FUZZER SEED_SONG SECONDS [CRASH_DIR]
# The corpus is temporary; any input that crashes is kept in CRASH_DIR (by default
# fuzz-crashes/ beside the fuzzer), so a crash found is never lost.
set -euo pipefail
fuzzer=$(realpath "$1")
seed=$2
seconds=$3
crashes=$(realpath -m "${4:-$(dirname "$fuzzer")/fuzz-crashes}")
mkdir -p "$crashes"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$seed" "$corpus/"
cd "$corpus"
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=131072 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" > "$corpus/log" 2>&1 || status=$?
tail -n 20 "$corpus/log"
if [ "$status" -ne 0 ]; then
  echo "fuzz_s3m.sh: the fuzzer failed (exit $status); inputs that crashed are in $crashes:" >&2
  ls -l "$crashes" >&2
fi
exit "$status"
