#!/usr/bin/env bash
# Installs whatever is missing of the Debian packages in the given lists (scripts/packages*.txt;
# without arguments the demo's own, packages.txt), or of the packages named after --only. A name
# may carry an architecture (libsdl2-dev:arm64); that architecture is added to dpkg first.
#   setup.sh [LIST...]
#   setup.sh --only PACKAGE...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
names=()
if [[ "${1:-}" == --only ]]; then
  shift
  names=("$@")
else
  lists=("$@")
  ((${#lists[@]} > 0)) || lists=(packages.txt)
  for list in "${lists[@]}"; do
    [[ "$list" == */* ]] || list="$here/$list"
    while read -r name _; do
      [[ -z "$name" || "$name" == \#* ]] && continue
      names+=("$name")
    done < "$list"
  done
fi

native=$(dpkg --print-architecture)

# Whether NAME (or NAME:ARCH) is installed for the architecture it names, the native one when
# it names none. dpkg-query prints one status per installed architecture of a multi-arch
# package, so each line is matched with its architecture ("all" counts as native).
installed() {
  local name=${1%%:*} arch=$native line
  [[ "$1" == *:* ]] && arch=${1#*:}
  while read -r line; do
    case "$line" in
      "$arch install ok installed" | "all install ok installed") return 0 ;;
    esac
  done < <(dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2> /dev/null || true)
  return 1
}

missing=()
architectures=()
for name in "${names[@]}"; do
  installed "$name" || missing+=("$name")
  if [[ "$name" == *:* ]]; then
    arch=${name#*:}
    if [[ "$arch" != "$native" ]] && ! dpkg --print-foreign-architectures | grep -x "$arch" > /dev/null; then
      [[ " ${architectures[*]} " == *" $arch "* ]] || architectures+=("$arch")
    fi
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

# What to run, in order, as root.
commands=()
for arch in "${architectures[@]}"; do commands+=("dpkg --add-architecture $arch"); done
commands+=("apt-get update" "apt-get install -y ${missing[*]}")

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo > /dev/null && sudo -n true 2> /dev/null; then
  sudo=(sudo)
elif command -v sudo > /dev/null && [[ -t 0 ]]; then
  sudo=(sudo)  # asks for the password
else
  echo "setup: these packages are missing: ${missing[*]}" >&2
  echo "setup: as root (or with sudo), run:" >&2
  for c in "${commands[@]}"; do echo "  $c" >&2; done
  exit 1
fi

# Another apt or dpkg (an unattended upgrade, a second setup) holds dpkg's lock: wait for it
# rather than fail, up to ten minutes.
lock_wait=600
apt() {
  local started=$SECONDS out
  while true; do
    if out=$("${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>&1 < /dev/null); then
      [[ -n "$out" ]] && printf '%s\n' "$out" | grep -v '^\(Selecting\|Preparing\|Unpacking\|Setting up\|Processing\)' >&2 || true
      return 0
    fi
    # apt-get update takes the lists' lock, which the timeout above does not cover.
    if grep -q 'Could not get lock\|Unable to acquire\|is another process using it' <<< "$out" &&
      ((SECONDS - started < lock_wait)); then
      echo "setup: waiting for another package manager to finish" >&2
      sleep 5
      continue
    fi
    printf '%s\n' "$out" >&2
    return 1
  done
}

echo "setup: installing ${missing[*]}" >&2
for arch in "${architectures[@]}"; do "${sudo[@]}" dpkg --add-architecture "$arch"; done
export DEBIAN_FRONTEND=noninteractive
apt update -qq
apt install -y -qq "${missing[@]}"
