#!/usr/bin/env bash
# Makes the Debian package as a distribution builds one: only what it installs (no tests,
# benchmarks or fuzzer), build type None with Debian's hardening flags, in build-package/.
# Prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build-package --hardened -DCMAKE_BUILD_TYPE=None -DVELQUINT_TESTS=OFF \
  -DCMAKE_INSTALL_BINDIR=games \
  > /dev/null
cd "$root/build-package"
rm -f velquint_*.deb
cpack -G DEB > cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
ls "$root"/build-package/velquint_*.deb
