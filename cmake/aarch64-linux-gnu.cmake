# Cross build for 64-bit ARM Linux with Debian's cross compiler and the arm64 multiarch
# libraries (scripts/packages-cross-aarch64.txt); programs built here run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
# By its full path: tests run the programs with PATH emptied.
find_program(VELQUINT_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELQUINT_QEMU_AARCH64};-L;/usr/aarch64-linux-gnu)
# Headers are shared, libraries live in the arm64 multiarch folders.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
