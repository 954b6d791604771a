#!/usr/bin/env bash
# The demo for 64-bit Windows, built here with mingw-w64 and tried under wine.
#   scripts/windows.sh build     builds build-windows/build/: the programs, the song and the tests
#   scripts/windows.sh package   builds build-windows/package/ without the tests and makes the zip
#                                and the installer to hand out, printing their paths
#   scripts/windows.sh test      builds (warnings as errors), runs the unit tests under wine,
#                                packs the zip and the installer and tries the installer
# SDL2, libxmp and libpng come from Debian's source packages, built static for Windows once and
# kept in build-windows/.deps. Installs what it needs from Debian's packages
# (scripts/packages-cross-windows.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-windows"
deps="$out/.deps"
prefix="$deps/prefix"
host=x86_64-w64-mingw32
toolchain="$root/cmake/$host.cmake"
build="$out/build"
# The upstream versions built: Debian 12's, with whatever fixes its point releases brought.
sdl_version=2.26.5
xmp_version=4.5.0
png_version=1.6.39
source "$root/scripts/build_jobs.sh"
# The libraries' source folders are kept out of what they build (their assertions name files):
# the programs are the same wherever the build is. A library built before without it (its
# marker without ".mapped") is built again.
deps_flags="-O2 -ffile-prefix-map=$deps/="

# The unpacked source of Debian's PACKAGE at upstream VERSION (scripts/debian_source.sh, kept in
# build-windows/.deps/apt).
fetch_source() {
  "$root/scripts/debian_source.sh" fetch windows "$deps" "$1" "$2"
}

# Each library is built once; a later build finds its marker and goes on.
build_sdl2() {
  [[ -f "$prefix/.sdl2.mapped" ]] && return
  local src
  src=$(fetch_source libsdl2 "$sdl_version")
  echo "windows: building SDL2 (a minute or so)" >&2
  cmake -S "$src" -B "$deps/sdl2-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_TESTS=OFF -DCMAKE_C_FLAGS="$deps_flags" \
    > "$deps/sdl2-configure.log" 2>&1
  cmake --build "$deps/sdl2-build" -j "$build_jobs" > "$deps/sdl2-make.log" 2>&1
  cmake --install "$deps/sdl2-build" > /dev/null
  touch "$prefix/.sdl2.mapped"
}

# libxmp small, as in the web build: no depackers or ProWizard (the song is a plain S3M).
build_libxmp() {
  [[ -f "$prefix/.libxmp.mapped" ]] && return
  local src
  src=$(fetch_source libxmp "$xmp_version")
  echo "windows: building libxmp" >&2
  (cd "$src" &&
    ./configure --host="$host" CFLAGS="$deps_flags" --disable-shared --enable-static \
      --disable-depackers --disable-prowizard --prefix="$prefix" \
      > "$deps/libxmp-configure.log" 2>&1 &&
    make -j "$build_jobs" > "$deps/libxmp-make.log" 2>&1 &&
    make install > /dev/null 2>&1)
  touch "$prefix/.libxmp.mapped"
}

build_libpng() {
  [[ -f "$prefix/.libpng.mapped" ]] && return
  local src
  src=$(fetch_source libpng1.6 "$png_version")
  echo "windows: building libpng" >&2
  (cd "$src" &&
    ./configure --host="$host" CFLAGS="$deps_flags" --disable-shared --enable-static \
      --prefix="$prefix" \
      > "$deps/libpng-configure.log" 2>&1 &&
    make -j "$build_jobs" > "$deps/libpng-make.log" 2>&1 &&
    make install > /dev/null 2>&1)
  touch "$prefix/.libpng.mapped"
}

# GoogleTest from Debian's own source of it (googletest), for the tests run under wine.
build_googletest() {
  [[ -f "$prefix/.googletest" ]] && return
  echo "windows: building GoogleTest" >&2
  cmake -S /usr/src/googletest -B "$deps/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF \
    > "$deps/googletest-configure.log" 2>&1
  cmake --build "$deps/googletest-build" -j "$build_jobs" > "$deps/googletest-make.log" 2>&1
  cmake --install "$deps/googletest-build" > /dev/null
  touch "$prefix/.googletest"
}

build_dependencies() {
  "$root/scripts/setup.sh" packages-cross-windows.txt
  mkdir -p "$prefix"
  build_sdl2
  build_libxmp
  build_libpng
  build_googletest
}

# Runs a program of the build under wine with its prefix in the build folder.
wine_run() {
  WINEPREFIX="$build/wine" WINEDEBUG=-all /usr/lib/wine/wine64 "$@"
}

# Wine's own services start with the first program of a prefix and inherit its standard output
# and error: they are started here on a log, so that no test's or build step's output pipe stays
# open after it (a test would then never end), and wine's words on a new prefix stay there too.
start_wine() {
  mkdir -p "$build"
  wine_run wineboot --init >> "$out/wine.log" 2>&1
}

# The version the build folder BUILD was made as.
version_of() {
  sed -n 's/.*kVelquintVersion\[\] = "\(.*\)";/\1/p' "$1/generated/frontends/common/version.h"
}

# Builds the folder DIR (under build-windows/); further arguments are CMake options (the tests
# build with -DVELQUINT_WERROR=ON).
build() {
  local dir=$1
  shift
  build_dependencies
  start_wine
  "$root/scripts/build.sh" "build-windows/$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DVELQUINT_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "$@" > /dev/null
}

# The zip and the installer to hand out, from the build folder BUILD, into build-windows/: the
# programs stripped, the song, README.txt and LICENSE.txt with Windows' line ends, in a folder of
# the version's name. Every file carries the last commit's time (SOURCE_DATE_EPOCH) and modes
# of its own, whatever the umask, and the zip lists them in order (its times read in UTC), so
# the same sources make the same bytes. Prints the two paths.
package() {
  local from=$1 version name stage epoch
  version=$(version_of "$from")
  epoch=$("$root/scripts/source_date_epoch.sh")
  name="velquint-$version-windows-x86_64"
  stage="$out/.zip/$name"
  rm -rf "$out/.zip" "$out/$name.zip" "$out/$name-setup.exe"
  mkdir -p "$stage"
  for program in velquint velquint-capture; do
    # strip writes the time of its run into the header unless given another.
    SOURCE_DATE_EPOCH=$epoch "$host-strip" -o "$stage/$program.exe" "$from/target/$program.exe"
  done
  cp "$from/velquint.dat" "$stage/"
  sed 's/$/\r/' "$from/data/windows/README.txt" > "$stage/README.txt"
  sed 's/$/\r/' "$root/LICENSE" > "$stage/LICENSE.txt"
  chmod -R u=rwX,go=rX "$out/.zip"
  find "$out/.zip" -exec touch -h -d "@$epoch" {} +
  (cd "$out/.zip" && find "$name" | LC_ALL=C sort |
    TZ=UTC zip -q -X -D "$out/$name.zip" -@)
  makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$from/data/icons/velquint.ico" \
    -DOUTFILE="$out/$name-setup.exe" "$root/data/windows/installer.nsi" > "$out/makensis.log"
  echo "$out/$name.zip"
  echo "$out/$name-setup.exe"
}

# The unit suites under wine, less the POSIX ones (labelled posix) and the checks of the source
# and of a Linux installation the native builds make; then the programs answer their command
# lines with the very words and codes the native build gives.
run_tests() {
  # One wine server for the whole run, with its services kept between tests: tests started at
  # once would each start one otherwise, and one of them may lose that race. It ends a minute
  # after the last test.
  WINEPREFIX="$build/wine" /usr/lib/wine/wineserver64 -p60 2> /dev/null || true  # or the one running
  start_wine
  # A few at a time: with many at once wine now and then loses a process's exit code, and a test
  # that failed so is run once more (a real fault fails again).
  (cd "$build" && ctest --output-on-failure -j 4 --repeat until-pass:2 -LE '^posix$' \
    -E '^(layers|format|install|man_options)$' < /dev/null)
  local native="$root/build" failed=0 program args
  [[ -x "$native/velquint-capture" ]] || return 0
  for program in velquint velquint-capture; do
    for args in "--version" "--help" "--bogus" "--fps=x --out d" "--nosound=1" "-x"; do
      # shellcheck disable=SC2086 # the arguments are words
      local want got
      want=$("$native/$program" $args 2>&1; echo "exit $?")
      # shellcheck disable=SC2086
      got=$(wine_run "$build/target/$program.exe" $args 2>&1 < /dev/null; echo "exit $?")
      if [[ "$want" != "$got" ]]; then
        echo "windows: $program $args answers otherwise than the native build:" >&2
        diff <(echo "$want") <(echo "$got") >&2 || true
        failed=1
      fi
    done
  done
  ((failed == 0)) && echo "windows: the programs answer their command lines as the native build" >&2
  return $failed
}

# What Windows reads of each program: its subsystem (the window a program of the desktop, the
# capture one of the console), the icon of every size, the version and names of the Details tab,
# and the manifest's settings.
check_programs() {
  local failed=0 row program subsystem exe
  for row in "velquint:Windows GUI" "velquint-capture:Windows CUI"; do
    program=${row%%:*}
    subsystem=${row#*:}
    exe="$build/target/$program.exe"
    holds_all "$program.exe" "$("$host-objdump" -p "$exe")" "($subsystem)" || failed=1
    holds_all "$program.exe's resources" "$("$host-windres" -i "$exe" -O rc)" "Has 6 elements" \
      "VALUE \"OriginalFilename\", \"$program.exe\"" \
      "VALUE \"ProductVersion\", \"$(version_of "$build")\"" \
      "VALUE \"CompanyName\", \"The velquint developers\"" || failed=1
    holds_all "$program.exe's manifest" "$(strings -n 8 "$exe")" "PerMonitorV2" \
      "<activeCodePage" ">UTF-8<" "<longPathAware" "<supportedOS" || failed=1
  done
  ((failed == 0)) && echo "windows: both programs carry their subsystem, icon, version and manifest" >&2
  return $failed
}

# Names that are not ASCII, as Windows users have them (the letters of no single code page, and
# one beyond the 16-bit range): the capture is put in a folder of such a name with the song
# beside it and run from elsewhere, records into a folder of the name, and names it in a message
# as it was given. Once as built, once without its resources: a Windows before 10 1903 ignores
# the manifest's UTF-8 code page (wine does not), and the program must not need it.
check_names() {
  local work name here code got failed=0 resources
  work=$(mktemp -d)
  for resources in kept removed; do
    for name in "Привет мир" "日本語" "😀 emoji" "łódź Ωmega"; do
      here="$work/$resources/$name"
      mkdir -p "$here"
      cp "$build/velquint.dat" "$here/"
      if [[ $resources == kept ]]; then
        cp "$build/target/velquint-capture.exe" "$here/"
      else
        "$host-objcopy" --remove-section=.rsrc "$build/target/velquint-capture.exe" \
          "$here/velquint-capture.exe"
      fi
      code=0
      (cd "$work/$resources" && LC_ALL=C.UTF-8 wine_run "$here/velquint-capture.exe" \
        --out "$name/run" --seed 5 --stop-at 1000 --frames none --trace --quiet \
        > /dev/null 2>&1 < /dev/null) || code=$?
      if ((code != 124)) || [[ ! -f "$here/run/trace.txt" ]]; then
        echo "windows: from and into '$name' (resources $resources) the capture ended with" \
          "$code, without its trace" >&2
        failed=1
      fi
      got=$(cd "$here" && LC_ALL=C.UTF-8 wine_run ./velquint-capture.exe --out run \
        --stop-at 10 2>&1 < /dev/null) || true
      got=${got%%$'\n'*}
      if [[ $got != "velquint-capture: run holds an earlier capture (run\\trace.txt)"* ]]; then
        echo "windows: in '$name' (resources $resources) the capture said: $got" >&2
        failed=1
      fi
      got=$(cd "$work/$resources" && LC_ALL=C.UTF-8 wine_run "$here/velquint-capture.exe" \
        --out "$name/run" --stop-at 10 2>&1 < /dev/null) || true
      got=${got%%$'\n'*}
      if [[ $got != "velquint-capture: $name/run holds an earlier capture ($name/run\\trace.txt)"* ]]; then
        echo "windows: naming '$name' (resources $resources) the capture said: $got" >&2
        failed=1
      fi
    done
  done
  rm -rf "$work"
  ((failed == 0)) && echo "windows: the capture takes, writes and names folders in any letters" >&2
  return $failed
}

# Whether TEXT holds every one of the further arguments; WHAT names TEXT when one is missing.
holds_all() {
  local what=$1 text=$2 want status=0
  shift 2
  for want in "$@"; do
    if [[ $text != *"$want"* ]]; then
      echo "windows: $what lacks $want" >&2
      status=1
    fi
  done
  return $status
}

# The installer as a user would run it, silently: the programs, the Start menu entry and the
# uninstaller's entry are there, the installed capture records the same run as the native build,
# and the silent uninstall leaves nothing behind.
check_installer() {
  local native="$root/build" setup user failed=0 key
  setup=$(ls "$out"/velquint-*-windows-x86_64-setup.exe)
  user="$build/wine/drive_c/users/$(id -un)"
  local installed="$user/AppData/Local/Programs/velquint"
  local menu="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/velquint.lnk"
  key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\velquint'
  wine_run "$setup" /S < /dev/null
  local file
  for file in velquint.exe velquint-capture.exe velquint.dat README.txt LICENSE.txt \
    uninstall.exe; do
    [[ -f "$installed/$file" ]] || { echo "windows: the installer left out $file" >&2; failed=1; }
  done
  [[ -f "$menu" ]] || { echo "windows: the installer made no Start menu entry" >&2; failed=1; }
  if [[ $(wine_run reg query "$key" /v UninstallString < /dev/null 2>&1) != *uninstall.exe* ]]; then
    echo "windows: the installer listed no uninstaller" >&2
    failed=1
  fi
  if [[ -x "$native/velquint-capture" && -x "$installed/velquint-capture.exe" ]]; then
    local work
    work=$(mktemp -d)
    mkdir -p "$work/native" "$work/installed"
    cp "$native/velquint.dat" "$work/native/"
    local run=(--out run --seed 77 --stop-at 20000 --frames raw --frames-on wait --trace --wav)
    # Both end at --stop-at, exit code 124; the installed capture finds the installed song.
    local want=0 got=0
    (cd "$work/native" && "$native/velquint-capture" "${run[@]}" > /dev/null 2>&1) || want=$?
    (cd "$work/installed" && wine_run "$installed/velquint-capture.exe" "${run[@]}" \
      > /dev/null 2>&1 < /dev/null) || got=$?
    if ((want != 124 || got != want)) || ! diff -rq "$work/native/run" "$work/installed/run" >&2; then
      echo "windows: the installed capture records otherwise than the native build" >&2
      failed=1
    fi
    rm -rf "$work"
  fi
  # The uninstaller runs from a copy of itself in the temporary folder and returns at once: the
  # folder going is the sign that it has finished.
  wine_run "$installed/uninstall.exe" /S < /dev/null
  local waited=0
  while [[ -e "$installed" ]] && ((waited < 120)); do
    sleep 0.5
    waited=$((waited + 1))
  done
  [[ -e "$installed" ]] && { echo "windows: the uninstaller left $installed" >&2; failed=1; }
  [[ -e "$menu" ]] && { echo "windows: the uninstaller left the Start menu entry" >&2; failed=1; }
  if wine_run reg query "$key" < /dev/null > /dev/null 2>&1; then
    echo "windows: the uninstaller left its entry in the installed apps" >&2
    failed=1
  fi
  ((failed == 0)) &&
    echo "windows: the installer installs, the installed capture records as Linux, and it uninstalls" >&2
  return $failed
}

case ${1:-} in
  build) build build ;;
  package)
    # The tools that make the song and the icon run under wine in the test build's prefix.
    build package -DVELQUINT_TESTS=OFF -DVELQUINT_WINE_PREFIX="$build/wine"
    package "$out/package"
    ;;
  test)
    build build -DVELQUINT_WERROR=ON
    status=0
    run_tests || status=1
    check_programs || status=1
    check_names || status=1
    package "$build" > /dev/null
    check_installer || status=1
    exit $status
    ;;
  *)
    echo "usage: scripts/windows.sh build | package | test" >&2
    exit 2
    ;;
esac
