#!/usr/bin/env bash
# man_options_test.sh BUILD_DIR: each manual page describes exactly the options its program's
# --help lists, so the two never drift apart.
set -uo pipefail
build=$(cd "$1" && pwd)
status=0

# The options --help lists: its lines that begin, indented, with --name.
help_options() {
  "$1" --help 2>&1 | sed -nE 's/^ +--([a-z][a-z0-9-]*).*/\1/p' | sort -u
}

# The options a page's OPTIONS section describes: the tag line after each .TP.
page_options() {
  awk '
    /^\.SH/ { inside = ($0 ~ /^\.SH +"?OPTIONS"?$/); next }
    inside && /^\.TP/ { tag = 1; next }
    inside && tag { tag = 0; if (match($0, /\\-\\-[a-z][a-z0-9\\-]*/)) {
      name = substr($0, RSTART + 4, RLENGTH - 4); gsub(/\\/, "", name); print name } }
  ' "$1" | sort -u
}

for pair in velquint:velquint.6 velquint-capture:velquint-capture.1; do
  program=${pair%%:*}
  page=$build/data/${pair#*:}
  from_help=$(help_options "$build/$program")
  from_page=$(page_options "$page")
  if [[ -z "$from_help" ]]; then
    echo "man_options: $program --help lists no options" >&2
    status=1
  elif [[ "$from_help" != "$from_page" ]]; then
    echo "man_options: $program: --help and ${pair#*:} differ (< only in --help, > only in the page):" >&2
    diff <(echo "$from_help") <(echo "$from_page") | grep '^[<>]' >&2
    status=1
  fi
done
exit $status
