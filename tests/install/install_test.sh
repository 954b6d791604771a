#!/usr/bin/env bash
# install_test.sh BUILD_DIR: `cmake --install` into a temporary prefix installs exactly the files
# a user and the desktop need, and the installed capture, moved elsewhere, plays the installed
# song from a folder that has none.
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "install: $*" >&2
  status=1
}

if ! cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install failed"
  exit 1
fi

sizes=(16 32 48 64 128 256)
expected=(
  bin/velquint
  bin/velquint-capture
  share/applications/velquint.desktop
  share/doc/velquint/changelog.gz
  share/doc/velquint/copyright
  share/man/man1/velquint-capture.1.gz
  share/man/man6/velquint.6.gz
  share/metainfo/io.github.velquint.velquint.metainfo.xml
  share/velquint/velquint.dat
)
for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/velquint.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$work/prefix" && find . -type f -printf '%P\n' | sort) \
  > "$work/files.diff" || fail "installed files differ from the list (< missing, > unexpected):
$(cat "$work/files.diff")"

for program in velquint velquint-capture; do
  [[ -x "$work/prefix/bin/$program" ]] || fail "bin/$program is not executable"
done
cmp -s "$build/velquint.dat" "$work/prefix/share/velquint/velquint.dat" ||
  fail "the installed song is not the built one"

# Each icon is a PNG of its size with an alpha channel (the IHDR chunk: width, height, depth, type).
for size in "${sizes[@]}"; do
  icon="$work/prefix/share/icons/hicolor/${size}x${size}/apps/velquint.png"
  [[ -f "$icon" ]] || continue
  header=$(od -An -tx1 -j 12 -N 14 "$icon" | tr -d ' \n')
  want=$(printf '49484452%08x%08x0806' "$size" "$size")
  [[ "$header" == "$want" ]] || fail "icon ${size}x${size}: IHDR $header, wanted $want"
done

# The manual pages are what man shows: each has its name and its sections.
for page in man6/velquint.6.gz man1/velquint-capture.1.gz; do
  file="$work/prefix/share/man/$page"
  [[ -f "$file" ]] || continue
  text=$(MANWIDTH=80 man -l "$file" 2> "$work/man.err" | col -b)
  [[ -s "$work/man.err" ]] && fail "man -l $page: $(cat "$work/man.err")"
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
    grep -qx "$heading" <<< "$text" || fail "man -l $page shows no $heading"
  done
done

desktop-file-validate "$work/prefix/share/applications/velquint.desktop" ||
  fail "desktop-file-validate"
grep -qx 'Name=Veldar Quint' "$work/prefix/share/applications/velquint.desktop" ||
  fail "the menu entry's name is not Veldar Quint"
command -v appstreamcli > /dev/null || fail "appstreamcli is not installed (package appstream)"
metainfo=$work/prefix/share/metainfo/io.github.velquint.velquint.metainfo.xml
appstreamcli validate --no-net --no-color "$metainfo" > "$work/appstream.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.txt")"

# Moved elsewhere, run from an empty folder: the song is found from the executable's prefix.
mv "$work/prefix" "$work/moved"
mkdir "$work/empty"
(cd "$work/empty" && timeout 60 "$work/moved/bin/velquint-capture" --out "$work/run" \
  --seed 1 --stop-at 5000 --frames none --trace < /dev/null > "$work/stdout.txt" 2> "$work/stderr.txt")
code=$?
[[ $code -eq 124 ]] || fail "the installed capture ended with $code, not 124 (--stop-at):
$(cat "$work/stdout.txt" "$work/stderr.txt")"
grep -q "mode 13" "$work/run/trace.txt" 2> /dev/null ||
  fail "the installed capture never reached the graphics: $(cat "$work/stdout.txt")"
grep -qi "should've been here" "$work/stdout.txt" && fail "the installed song was not found"
[[ -z "$(ls -A "$work/empty")" ]] || fail "the capture wrote into the current folder"

exit $status
