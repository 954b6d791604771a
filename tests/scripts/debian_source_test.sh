#!/usr/bin/env bash
# debian_source_test.sh: the deb-src list scripts/debian_source.sh makes is the machine's own apt
# entries for its release, in either of apt's forms, as deb-src of the same mirrors, suites,
# components and keys; other repositories and disabled entries are left out. And no script names
# an archive's address of its own.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# The fixture's mirrors are folders of the scratch space (apt's file: form), so the test names no
# archive on any network: the list must keep whatever URI the machine's entries give.
m=file://$work/repos

# name, sources.list, a sources.list.d/*.sources file, the list expected
cases=(
  "one-line entries, options and comments|# the machine's mirror
deb [arch=amd64 signed-by=/k/debian.gpg] $m/mirror/debian bookworm main contrib
deb-src $m/mirror/debian bookworm main
deb $m/mirror/debian-security bookworm-security main # security
deb [ trusted=yes ] $m/proxy/debian bookworm-updates main
deb $m/vendor/apt cloud-sdk-bookworm main
deb $m/mirror/debian trixie main
||Types: deb-src
URIs: $m/mirror/debian
Suites: bookworm
Components: main contrib
Signed-By: /k/debian.gpg

Types: deb-src
URIs: $m/mirror/debian-security
Suites: bookworm-security
Components: main

Types: deb-src
URIs: $m/proxy/debian
Suites: bookworm-updates
Components: main
Trusted: yes
"
  "deb822 stanzas, a key inline, a disabled one and a vendor's||Types: deb
# $m/snapshot/archive/debian/20250520T000000Z
URIs: $m/mirror/debian
Suites: bookworm bookworm-updates trixie
Components: main
Architectures: amd64
Signed-By: -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGQ
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb deb-src
URIs: $m/mirror/debian-security
Suites: bookworm-security
Components: main

Types: deb
Enabled: no
URIs: $m/old/debian
Suites: bookworm
Components: main

Types: deb
URIs: $m/vendor-tls/node
Suites: nodistro
Components: main
|Types: deb-src
Suites: bookworm bookworm-updates
URIs: $m/mirror/debian
Components: main
Signed-By: -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGQ
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
Suites: bookworm-security
URIs: $m/mirror/debian-security
Components: main
"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -d '' name list sources expected <<< "$entry"
  expected=${expected%$'\n'}  # the here-string's own line end
  rm -rf "$work/etc" && mkdir -p "$work/etc/sources.list.d"
  [[ -n $list ]] && printf '%s' "$list" > "$work/etc/sources.list"
  [[ -n $sources ]] && printf '%s' "$sources" > "$work/etc/sources.list.d/debian.sources"
  got=$("$root/scripts/debian_source.sh" list "$work/etc" bookworm)
  if [[ $got != "${expected%$'\n'}" ]]; then
    echo "debian_source_test: $name:" >&2
    diff <(echo "${expected%$'\n'}") <(echo "$got") >&2
    status=1
  fi
done

if grep -rnE "https?://[^ \"']*(debian|ubuntu)" "$root/scripts" "$root/tests/scripts"; then
  echo "debian_source_test: a script or its test names an archive's address" >&2
  status=1
fi
exit $status
