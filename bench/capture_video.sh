#!/usr/bin/env bash
# The capture's video of a whole run (the key at 20 s: 24.2 s of demo) against its real time:
#   1. the default MP4 (960x720, H.264 and AAC), whole process, best and median of RUNS runs;
#   2. the lossless file (H.264 lossless RGB 4:4:4 and FLAC in Matroska), the same;
#   2b. the MP4 to publish: 1920x1080 (the 4:3 picture between bars) with the credits held 5 s;
#   2c. the archive's master (FFV1 version 3 and FLAC in Matroska, with its framemd5) at 320x200
#       and at 1600x1200 (each pixel 5 by 6), the MP4 at 60 a second with --blend, and the MP4
#       with its sound turned to -14 LUFS;
#   3. the default MP4's PSNR against the exact RGB frames (the lossless file's, which the tests
#      hold equal to the capture's frames scaled as the window scales them), per channel and
#      average, with the files' sizes.
# usage: bench/capture_video.sh [BUILD_DIR] [RUNS]   (default build/ and 5; needs ffmpeg)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
key_ms=20000
"$root/scripts/setup.sh" --only ffmpeg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/velquint.dat" "$work/"
cd "$work"

# The run's length in virtual seconds, from its trace's exit line.
"$build/velquint-capture" --out trace --quiet --seed 1 --frames none --trace --key-at $key_ms > /dev/null
run_s=$(grep ' exit ' trace/trace.txt | tail -1 | awk '{ printf "%.3f", $1 / 1000 }')

# Prints "best median" wall seconds of `runs` runs of the capture with the given options.
timed() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    "$build/velquint-capture" --out "run$i" --force --quiet --seed 1 --key-at $key_ms "$@" > /dev/null
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.2f %.2f", t[1], t[int((NR + 1) / 2)] }'
}

report() {  # name, best, median, goal share of real time (or ""), [the video's length in s]
  awk -v name="$1" -v best="$2" -v median="$3" -v run="${5:-$run_s}" -v goal="$4" 'BEGIN {
    printf "%-9s best %6.2f s, median %6.2f s for %.1f s of video: %.3f of real time",
      name, best, median, run, best / run
    printf goal != "" ? sprintf(" (goal %.2f)\n", goal) : "\n" }'
}

read -r best median <<< "$(timed --video default.mp4 --force)"
report "mp4" "$best" "$median" 0.10
read -r best median <<< "$(timed --video lossless.mkv --force --lossless)"
report "lossless" "$best" "$median" 0.20
hold_ms=5000
read -r best median <<< "$(timed --video publish.mp4 --force --size 1920x1080 --hold $hold_ms)"
report "publish" "$best" "$median" "" "$(ffprobe -v error -show_entries format=duration -of csv=p=0 publish.mp4)"
read -r best median <<< "$(timed --video archive.mkv --force --archive --size native)"
report "archive" "$best" "$median" ""
read -r best median <<< "$(timed --video archive5x6.mkv --force --archive --size 1600x1200)"
report "arch5x6" "$best" "$median" ""
read -r best median <<< "$(timed --video blend60.mp4 --force --fps 60 --blend)"
report "blend60" "$best" "$median" ""
read -r best median <<< "$(timed --video loud.mp4 --force --loudness -14)"
report "-14LUFS" "$best" "$median" ""

# PSNR of the MP4, decoded to RGB as a player would (BT.709, limited range), against the exact
# RGB frames.
ffmpeg -v error -i default.mp4 -i lossless.mkv -lavfi \
  "[0:v]scale=in_color_matrix=bt709:in_range=tv,format=gbrp[a];[1:v]format=gbrp[b];[a][b]psnr=stats_file=psnr.txt" \
  -f null - 2> /dev/null
# Over the whole run: the mean squared error of all frames, as one PSNR (frames that come out
# exact, as black ones do, count with an error of 0).
awk '{ for (i = 1; i <= NF; i++) { split($i, kv, ":"); if (kv[1] ~ /^mse_/) s[kv[1]] += kv[2] } n++ }
  # gawk refuses a constant 1 / 0 when it reads the program: an exact channel is "inf".
  function db(mse) { return mse > 0 ? sprintf("%.2f", 10 * log(255 * 255 / mse) / log(10)) : "inf" }
  END { printf "PSNR of the MP4 against the RGB frames: %s dB (r %s, g %s, b %s) over %d frames\n",
    db(s["mse_avg"] / n), db(s["mse_r"] / n), db(s["mse_g"] / n), db(s["mse_b"] / n), n }' psnr.txt
printf 'sizes: mp4 %s bytes, lossless %s bytes, archive %s bytes, archive 1600x1200 %s bytes, blend60 %s bytes\n' \
  "$(stat -c %s default.mp4)" "$(stat -c %s lossless.mkv)" "$(stat -c %s archive.mkv)" \
  "$(stat -c %s archive5x6.mkv)" "$(stat -c %s blend60.mp4)"
