# The Debian package: `cpack -G DEB` in the build folder. Its dependencies are found by
# dpkg-shlibdeps from the libraries the programs really link.
set(CPACK_PACKAGE_NAME velquint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "velquint maintainers <maintainers@users.noreply.c-seed-a2e7b7c9.example>")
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
# Not "games": Debian keeps those in /usr/games, and the programs install into bin/.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# velquint-capture --video calls it when it is there.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
