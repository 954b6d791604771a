# The Debian package: `cpack -G DEB` in the build folder. Its dependencies are found by
# dpkg-shlibdeps from the libraries the programs really link.
set(CPACK_PACKAGE_NAME velquint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELQUINT_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELQUINT_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1995 DOS demo VELDAR QUINT: title cards, rain, a tracker song")
set(CPACK_PACKAGE_DESCRIPTION "\
A native port of VELDAR QUINT, a DOS demo from 1995: three title cards of big
shaded letters with lightning flashes, then a rain scene (a gold logo, rain
drops bouncing off it, random lightning, a wobbling text scroller) over the
project's own tracker song, until a key is pressed.
.
velquint shows it in a window at a sharp 4:3; velquint-capture records the same
run as PNG frames, a WAV file or a video, much faster than real time.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A demo is watched as a game is played: its manual is in section 6 with the games', and
# scripts/package.sh installs the programs into /usr/games, as Debian keeps a game's.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# velquint-capture --video calls it when it is there.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
