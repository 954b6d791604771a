# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads) and the static SDL2,
# libxmp and libpng that scripts/windows.sh builds into VELQUINT_WINDOWS_PREFIX; programs built
# here run under wine (scripts/packages-cross-windows.txt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The prefix comes from the command line once; try_compile's inner projects read it too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELQUINT_WINDOWS_PREFIX)
if(NOT VELQUINT_WINDOWS_PREFIX AND DEFINED ENV{VELQUINT_WINDOWS_PREFIX})
  set(VELQUINT_WINDOWS_PREFIX $ENV{VELQUINT_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VELQUINT_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the Windows libraries' files, and gives what a static link needs.
set(ENV{PKG_CONFIG_LIBDIR} ${VELQUINT_WINDOWS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)
# FindZLIB would take the DLL's import library.
set(ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH "static zlib")
set(ZLIB_INCLUDE_DIR /usr/x86_64-w64-mingw32/include CACHE PATH "zlib headers")

# By their full paths: tests run the programs with PATH emptied. Wine keeps its prefix in the
# build folder (or the VELQUINT_WINE_PREFIX given, which builds may share: a prefix is some
# 700 MB), nothing under the home folder, and says nothing of its own.
find_program(VELQUINT_WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
find_program(VELQUINT_ENV env REQUIRED)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELQUINT_WINE_PREFIX)
if(NOT VELQUINT_WINE_PREFIX)
  set(VELQUINT_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELQUINT_ENV};WINEPREFIX=${VELQUINT_WINE_PREFIX};WINEDEBUG=-all
  ${VELQUINT_WINE64})
