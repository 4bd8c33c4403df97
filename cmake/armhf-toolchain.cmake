# Cross build for 32-bit ARM (Debian armhf) on an amd64 Debian host with multiarch.
# Needs: dpkg --add-architecture armhf; g++-arm-linux-gnueabihf; the armhf -dev packages of the
# dependencies; qemu-user (scripts/test-armhf.sh installs all of them).
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/armhf-toolchain.cmake
# KQ_ARMHF_ROOT (optional): a folder into which armhf packages that cannot be installed beside
# their amd64 twins were unpacked (the JVM, Allegro's headers); its pkg-config files come first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# GCC notes on every std::vector<double> iterator that its ARM argument passing changed in GCC 7.1.
set(CMAKE_C_FLAGS_INIT -Wno-psabi)
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)

# Target programs (tests, fixture writers, test discovery) run through the user-mode emulator; the
# armhf loader and libraries are installed in the host's multiarch folders, where it finds them.
# The emulated CPU lacks NEON, as Debian's armhf baseline does: Mesa's software rasteriser draws
# textured pictures wrong under qemu-arm when it compiles its sampling to NEON code.
find_program(KQ_QEMU_ARM qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KQ_QEMU_ARM} -cpu cortex-a15,neon=off)

# Libraries, headers and packages only from the armhf multiarch folders (and the unpacked root);
# host programs (javac, python3, nm) from the host.
# try_compile reads this file again, in the same process: it must see the root as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KQ_ARMHF_ROOT)
set(CMAKE_FIND_ROOT_PATH /)
if(KQ_ARMHF_ROOT)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KQ_ARMHF_ROOT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
if(KQ_ARMHF_ROOT)
  set(ENV{PKG_CONFIG_PATH} ${KQ_ARMHF_ROOT}/usr/lib/arm-linux-gnueabihf/pkgconfig)
endif()
