#!/usr/bin/env bash
# Makes a release of the last commit in dist/, every file the same bit for bit whoever builds it,
# wherever and whenever:
#   velquint-VERSION.tar.gz                    the sources (git archive), in velquint-VERSION/
#   velquint_VERSION_amd64.deb                 the Debian package (scripts/package.sh)
#   velquint-VERSION-windows-x86_64.zip        the Windows programs (scripts/windows.sh)
#   velquint-VERSION-windows-x86_64-setup.exe  their installer (NSIS)
#   velquint-VERSION-web.tar.gz                the page, precompressed files too (scripts/web.sh)
#   SHA256SUMS                                 the checksums of the files above
#   scripts/release.sh [--work DIR] [--only KIND,...]
# --only makes some of them: source, deb, windows, web (the check in ./test.sh makes the cheap
# ones twice, scripts/check_reproducible.sh).
# Everything is built from the source tarball, unpacked in build-release/ (or DIR), so what is
# handed out is what the tarball builds; changes not committed are left out. The version is
# the project's (CMakeLists.txt) and every time stamp the last commit's (SOURCE_DATE_EPOCH),
# never the clock. The libraries built for Windows and for the page are kept between releases
# in the checkout's build-windows/ and build-web/, as windows.sh and web.sh keep them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build-release
given_work=0
kinds=source,deb,windows,web
while (($# > 0)); do
  case "$1=${2:-}" in
    --work=?*) work=$(realpath -m "$2") given_work=1 ;;
    --only=?*) kinds=$2 ;;
    *)
      echo "usage: scripts/release.sh [--work DIR] [--only source,deb,windows,web]" >&2
      exit 2
      ;;
  esac
  shift 2
done
wanted() { [[ ",$kinds," == *",$1,"* ]]; }
dist=$root/dist
started=$SECONDS

if ! git -C "$root" rev-parse --verify -q HEAD > /dev/null 2>&1; then
  echo "release: $root is not a git checkout with a commit: a release is made from one" >&2
  exit 1
fi
commit=$(git -C "$root" rev-parse --short HEAD)
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
version=$(git -C "$root" show HEAD:CMakeLists.txt |
  sed -n 's/^project(velquint VERSION \([0-9][0-9.]*\) .*/\1/p')
[[ -n "$version" ]] || { echo "release: no version in CMakeLists.txt's project()" >&2; exit 1; }
name=velquint-$version
if [[ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]]; then
  echo "release: the changes not committed are left out: this is the release of $commit" >&2
fi

# Runs a step with its output in WORK/STEP.log, shown when it fails.
step() {
  local log="$work/$1.log"
  shift
  echo "release: $*" >&2
  if ! "$@" > "$log" 2>&1 < /dev/null; then
    tail -n 40 "$log" >&2
    echo "release: failed: $* (all of it in $log)" >&2
    exit 1
  fi
}

# The work folder is emptied first; a folder given with --work only when this script made it, so
# that one given by mistake keeps its files.
marker=.velquint-release-work
if ((given_work)) && [[ -e "$work" && ! -e "$work/$marker" && -n "$(ls -A "$work" 2> /dev/null || echo x)" ]]; then
  echo "release: $work holds files of its own and is no earlier release's work folder:" \
    "give an empty or new folder" >&2
  exit 2
fi
rm -rf "$work" "$dist"
mkdir -p "$work" "$dist"
: > "$work/$marker"
# The modes and line ends git gives the files are its own, whatever a user's git config says.
git -C "$root" -c tar.umask=0022 -c core.autocrlf=false archive --format=tar --prefix="$name/" \
  HEAD | gzip -9 -n > "$dist/$name.tar.gz"
tar -xzf "$dist/$name.tar.gz" -C "$work"
src=$work/$name

# The libraries windows.sh and web.sh build from Debian's sources, kept in the checkout.
mkdir -p "$root/build-windows/.deps" "$src/build-windows" "$root/build-web/.build/apt" \
  "$root/build-web/.build/libxmp" "$src/build-web/.build"
ln -s "$root/build-windows/.deps" "$src/build-windows/.deps"
ln -s "$root/build-web/.build/apt" "$src/build-web/.build/apt"
ln -s "$root/build-web/.build/libxmp" "$src/build-web/.build/libxmp"

if wanted deb; then
  step deb "$src/scripts/package.sh"
  cp "$src"/build-package/velquint_*.deb "$dist/"
fi
if wanted windows; then
  step windows "$src/scripts/windows.sh" package
  # The zip and the installer, whose paths windows.sh prints.
  grep -xE "/.*/$name-windows-x86_64(\.zip|-setup\.exe)" "$work/windows.log" |
    while read -r made; do cp "$made" "$dist/"; done
fi
if wanted web; then
  step web "$src/scripts/web.sh" build
  # The page's files as web.sh leaves them, less its build's own folder.
  (cd "$src/build-web" && find . -path ./.build -prune -o -type f -print | LC_ALL=C sort) \
    > "$work/web-files"
  tar -C "$src/build-web" --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX --transform="s,^\.,$name-web," \
    --files-from="$work/web-files" | gzip -9 -n > "$dist/$name-web.tar.gz"
fi
wanted source || rm "$dist/$name.tar.gz"

(cd "$dist" && export LC_ALL=C && files=(*) && sha256sum -- "${files[@]}" > SHA256SUMS)
echo "release: $version of $commit in $((SECONDS - started)) s, in $dist:" >&2
(cd "$dist" && LC_ALL=C stat -c '  %10s  %n' -- *) >&2
cat "$dist/SHA256SUMS"
