# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads).
#
# DOMARIX_WIN_PREFIX names the folder the Windows libraries were installed into
# (scripts/windows-toolchain.sh); it is searched before the compiler's own sysroot.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_AR ${_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT DOMARIX_WIN_PREFIX AND DEFINED ENV{DOMARIX_WIN_PREFIX})
    set(DOMARIX_WIN_PREFIX "$ENV{DOMARIX_WIN_PREFIX}")
endif()
# Passed on to try_compile() projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DOMARIX_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
if(DOMARIX_WIN_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${DOMARIX_WIN_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not hand out the build machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${DOMARIX_WIN_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
