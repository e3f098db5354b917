# Cross-compiling for 64-bit Windows with Debian's MinGW-w64. The -posix compilers carry the
# C++ threads that the standard library's <thread> and <mutex> need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come only from the MinGW sysroot and the prefixes of the libraries that
# windows/deps.sh built (TARN_WINDOWS_PREFIXES, separated by ";"), never from the Linux host;
# programs that run during the build (moc, rcc) come from the host. The list travels in the
# environment so that CMake's own test compilations see it too.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $ENV{TARN_WINDOWS_PREFIXES})
set(CMAKE_PREFIX_PATH $ENV{TARN_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the .pc files of those libraries, never the host's.
set(_tarn_pkg_config_dirs "")
foreach(_tarn_prefix $ENV{TARN_WINDOWS_PREFIXES})
  list(APPEND _tarn_pkg_config_dirs ${_tarn_prefix}/lib/pkgconfig ${_tarn_prefix}/share/pkgconfig)
endforeach()
string(REPLACE ";" ":" _tarn_pkg_config_dirs "${_tarn_pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_tarn_pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
