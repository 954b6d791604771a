#!/usr/bin/env bash
# Makes the Debian package as a distribution builds one: only what it installs (no tests,
# benchmarks or fuzzer), build type None with Debian's hardening flags, in build-package/; the
# same sources give the same package bit for bit. Prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build-package --hardened -DCMAKE_BUILD_TYPE=None -DVELQUINT_TESTS=OFF \
  -DCMAKE_INSTALL_BINDIR=games \
  > /dev/null
cd "$root/build-package"
rm -f velquint_*.deb
cpack -G DEB > cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
# cpack stamps the archive with the clock and its files with their build times and the umask's
# modes: the package is packed again from its own contents by dpkg-deb, every time stamp the
# last commit's, every entry sorted, owned by root and readable by all, so that the same
# sources give the same package wherever and whenever they are built.
deb=$(ls "$root"/build-package/velquint_*.deb)
epoch=$("$root/scripts/source_date_epoch.sh")
rm -rf deb-tree
dpkg-deb -R "$deb" deb-tree
chmod -R u+rwX,go+rX,go-w deb-tree
find deb-tree -exec touch -h -d "@$epoch" {} +
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --build deb-tree "$deb" > /dev/null
rm -rf deb-tree
echo "$deb"
