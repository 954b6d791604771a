#!/usr/bin/env bash
# Makes the source tarball and the Debian package as scripts/release.sh does, twice with
# reprotest: the second time in another folder, at another time (faketime), with another umask,
# locale, time zone, home folder, user name, processor count, kernel version and PATH. The two
# must be the same bit for bit; where they are not, diffoscope's report says how. The Windows zip
# and installer and the page take longer to build: release.sh run twice compares those.
# Without a git checkout (an unpacked source tarball) the package alone is made so.
#   check_reproducible.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" packages-test.txt
SOURCE_DATE_EPOCH=$("$root/scripts/source_date_epoch.sh")
export SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sources as they are here, without the build folders; reprotest copies them for each build.
mkdir "$work/src"
tar -C "$root" --create --exclude=./build --exclude='./build-*' --exclude=./dist \
  --exclude=./.cache . | tar -C "$work/src" --extract
if [[ -e "$root/.git" ]]; then
  build='scripts/release.sh --only source,deb > /dev/null && mv dist/* .'
  artefacts='velquint-*.tar.gz velquint_*.deb'
else
  build='scripts/package.sh > /dev/null && mv build-package/velquint_*.deb .'
  artefacts='velquint_*.deb'
fi
# Left out: another real user (reprotest needs one it can sudo to), the file order (a FUSE
# file system) and the host name (a namespace): a test machine may have none of them.
cd "$work"
reprotest --verbosity 0 --min-cpus 1 \
  --variations=+all,-user_group,-fileordering,-domain_host \
  --vary='environment.variables+=USER=[a-z]{8};LOGNAME=[a-z]{8}' \
  -s src "$build" "$artefacts"
echo "check_reproducible: $artefacts built twice, the same bit for bit" >&2
