#!/usr/bin/env bash
# check_deb.sh [BASE]: makes the Debian package (scripts/package.sh), checks it with lintian,
# desktop-file-validate and appstreamcli, then installs it in a clean Debian 12 made with
# debootstrap and runs both programs there. Needs root (debootstrap, chroot, mount) and the
# network to Debian's archive.
#
# BASE, when given, keeps a pristine debootstrap there between runs (it is made when missing);
# each run installs into a fresh copy of it. Without BASE every run bootstraps anew.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=${1:-}

"$root/scripts/setup.sh" --only lintian debootstrap desktop-file-utils appstream
deb=$("$root/scripts/package.sh")
echo "== $(basename "$deb")"
dpkg-deb --field "$deb" Depends Section Installed-Size

work=$(mktemp -d)
chroot_dir=$work/root
cleanup() {
  mountpoint -q "$chroot_dir/proc" && umount "$chroot_dir/proc"
  rm -rf "$work"
}
trap cleanup EXIT
status=0

echo "== lintian"
lintian --pedantic --display-info "$deb" 2>&1 | grep -v 'running with root privileges' || true
if lintian "$deb" 2>&1 | grep -q '^E:'; then
  echo "check_deb: lintian reports errors" >&2
  status=1
fi

echo "== desktop-file-validate, appstreamcli validate"
dpkg-deb -x "$deb" "$work/files"
desktop-file-validate "$work/files/usr/share/applications/velquint.desktop" || status=1
appstreamcli validate --no-net --no-color \
  "$work/files/usr/share/metainfo/io.github.velquint.velquint.metainfo.xml" || status=1

echo "== a clean Debian 12"
if [[ -n "$base" ]]; then
  if [[ ! -x "$base/bin/sh" ]]; then
    debootstrap --variant=minbase bookworm "$base" > "$work/debootstrap.log" ||
      { tail "$work/debootstrap.log" >&2; exit 1; }
  fi
  cp -a "$base" "$chroot_dir"
else
  debootstrap --variant=minbase bookworm "$chroot_dir" > "$work/debootstrap.log" ||
    { tail "$work/debootstrap.log" >&2; exit 1; }
fi
mount -t proc proc "$chroot_dir/proc"
cp "$deb" "$chroot_dir/tmp/velquint.deb"
chmod 644 "$chroot_dir/tmp/velquint.deb"
# With /usr/games, as in Debian's PATH for a user: the package's programs are there.
in_chroot() {
  chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root "$@"
}
in_chroot apt-get update -qq
in_chroot env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/velquint.deb \
  > "$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
echo "installed with: $(in_chroot dpkg-query -W -f='${Depends}' velquint)"

# From a folder without a song: the installed one plays.
in_chroot mkdir -p /tmp/run
set +e
in_chroot sh -c 'cd /tmp/run && velquint-capture --out OUT --stop-at 20000 --frames none' \
  > "$work/capture.txt" 2>&1
code=$?
set -e
echo "velquint-capture --out OUT --stop-at 20000 --frames none: exit $code"
sed 's/^/  /' "$work/capture.txt"
if [[ $code -ne 124 ]] || grep -qi "should've been here" "$work/capture.txt"; then
  echo "check_deb: the installed capture did not play the installed song to --stop-at" >&2
  status=1
fi

set +e
in_chroot velquint --help > "$work/help.txt" 2>&1
code=$?
set -e
echo "velquint --help: exit $code"
sed 's/^/  /' "$work/help.txt"
[[ $code -eq 0 ]] || status=1

if ((status == 0)); then echo "check_deb: passed"; else echo "check_deb: FAILED" >&2; fi
exit $status
