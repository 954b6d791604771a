#!/usr/bin/env bash
# Fetches and unpacks a Debian source package for a build, from the mirrors this machine's own
# apt uses, so that it works behind a mirror or a proxy as apt does:
#   scripts/debian_source.sh fetch WHO DIR PACKAGE VERSION
#   scripts/debian_source.sh list ETC_APT RELEASE   (the deb-src list it makes, on standard output)
# WHO starts the messages (the calling script's name). The machine's entries for its Debian
# release (the one-line /etc/apt/sources.list and the deb822 /etc/apt/sources.list.d/*.sources,
# with their mirrors, suites, components and keys) become deb-src entries in a list of the build's
# own under DIR/apt, where apt also keeps its lists and downloads: the machine's apt is untouched,
# its settings (a proxy) still hold, and apt checks the package against the archive's signed
# index as for any download. The package is the newest the release's suites have (its point
# releases' fixes included) and must be upstream VERSION: its source folder is printed, and
# anything else is refused.
set -euo pipefail
usage() {
  echo "usage: debian_source.sh fetch WHO DIR PACKAGE VERSION | list ETC_APT RELEASE" >&2
  exit 2
}

# One-line entries, "deb [options] URI SUITE COMPONENT...", as deb822 stanzas of type deb-src.
one_line_entries() {
  local file=$1 line words options type uri suite
  [[ -f $file ]] || return 0
  while IFS= read -r line || [[ -n $line ]]; do
    line=${line%%#*}
    read -r -a words <<< "$line"
    ((${#words[@]} >= 3)) || continue
    type=${words[0]}
    [[ $type == deb ]] || continue
    options=()
    words=("${words[@]:1}")
    if [[ ${words[0]} == \[* ]]; then
      local joined=${words[*]}
      joined=${joined#[}
      read -r -a options <<< "${joined%%]*}"
      read -r -a words <<< "${joined#*]}"
    fi
    ((${#words[@]} >= 2)) || continue
    uri=${words[0]} suite=${words[1]}
    [[ $suite =~ $suite_pattern ]] || continue
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: $suite"
    echo "Components: ${words[*]:2}"
    local option
    for option in "${options[@]}"; do
      case ${option%%=*} in
        signed-by) echo "Signed-By: ${option#*=}" ;;
        trusted) echo "Trusted: ${option#*=}" ;;
      esac
    done
    echo
  done < "$file"
}

# deb822 stanzas whose types hold deb, as deb-src, their other suites dropped; the rest of each
# stanza (a key given inline in Signed-By, say) as it is.
deb822_entries() {
  [[ -f $1 ]] || return 0
  awk -v pattern="$suite_pattern" '
    function flush(   i, n, kept, parts) {
      if (has_deb && enabled) {
        n = split(suites, parts, /[ \t]+/)
        kept = ""
        for (i = 1; i <= n; i++) if (parts[i] != "" && parts[i] ~ pattern) kept = kept " " parts[i]
        if (kept != "") printf "Types: deb-src\nSuites:%s\n%s\n", kept, rest
      }
      has_deb = 0; enabled = 1; suites = ""; rest = ""; field = ""
    }
    BEGIN {
      enabled = 1
      # Written anew, or of no meaning for sources.
      taken["types"]; taken["suites"]; taken["enabled"]; taken["architectures"]
    }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (!(field in taken)) rest = rest $0 "\n"; next }
    {
      field = tolower(substr($0, 1, index($0, ":") - 1))
      value = substr($0, index($0, ":") + 1)
      if (field == "types") has_deb = (" " value " ") ~ /[ \t]deb[ \t]/
      else if (field == "suites") suites = value
      else if (field == "enabled") enabled = tolower(value) !~ /no/
      else if (!(field in taken)) rest = rest $0 "\n"
    }
    END { flush() }
  ' "$1"
}

# The deb-src list of the release's entries in the apt configuration under ETC.
source_list() {
  local etc=$1 file
  one_line_entries "$etc/sources.list"
  for file in "$etc"/sources.list.d/*.list; do one_line_entries "$file"; done
  for file in "$etc"/sources.list.d/*.sources; do deb822_entries "$file"; done
}

fetch() {
  (($# == 4)) || usage
  local who=$1 apt=$2/apt package=$3 version=$4 release
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  suite_pattern=$(release_suites "$release")
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/source" "$apt/sources.list.d"
  local list="$apt/sources.list.d/debian.sources"
  source_list /etc/apt > "$list"
  if [[ -z $release || ! -s $list ]]; then
    echo "$who: this machine's apt has no entries for its Debian release (${release:-unknown})" \
      "to fetch $package's source from" >&2
    exit 1
  fi
  local options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  echo "$who: fetching $package $version from Debian's sources" >&2
  apt-get "${options[@]}" update -qq
  local log="$apt/source/$package.log" folder
  rm -rf "$apt/source/$package"
  mkdir -p "$apt/source/$package"
  (cd "$apt/source/$package" && apt-get "${options[@]}" source -qq "$package" > "$log" 2>&1) ||
    true
  # Debian's folder is PACKAGE-UPSTREAM, with a suffix where it repacked the upstream tarball
  # (libsdl2-2.26.5+dfsg).
  for folder in "$apt/source/$package"/*-"$version" "$apt/source/$package"/*-"$version"+*; do
    [[ -d $folder ]] && echo "$folder" && return
  done
  echo "$who: Debian's $package is not version $version (see $log)" >&2
  exit 1
}

# The release's suites only (bookworm, bookworm-updates, bookworm-security, bookworm/updates):
# another repository on the machine (a vendor's) need have no sources.
release_suites() { echo "^$1([-/].*)?\$"; }

case ${1:-} in
  fetch)
    shift
    fetch "$@"
    ;;
  list)
    (($# == 3)) || usage
    suite_pattern=$(release_suites "$3")
    source_list "$2"
    ;;
  *) usage ;;
esac
