#!/usr/bin/env bash
# A short libFuzzer run of the S3M check and load: fuzz_s3m.sh FUZZER SEED_SONG SECONDS
set -euo pipefail
fuzzer=$1
seed=$2
seconds=$3
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$seed" "$corpus/"
cd "$corpus"
"$fuzzer" -max_total_time="$seconds" -max_len=131072 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" 2>&1 | tail -n 20
exit "${PIPESTATUS[0]}"
