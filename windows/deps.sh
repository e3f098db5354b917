#!/usr/bin/env bash
# Builds the Windows libraries Tarnwick links against from the sources of Debian's packages, with
# MinGW-w64. Each library is built once into its own prefix, named after the library and its
# version, under the cache folder; a prefix that is complete (it has its ".done" mark) is reused.
# Prints the prefixes, separated by ";", on the last line of standard output.
#
#   windows/deps.sh [CACHE]     CACHE defaults to $TARN_WINDOWS_DEPS or ~/.cache/tarnwick-windows
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${1:-${TARN_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick-windows}}
toolchain=$here/toolchain.cmake
jobs=$(nproc)
host=x86_64-w64-mingw32
mkdir -p "$cache/sources" "$cache/logs"
cache=$(cd "$cache" && pwd)
export TARN_WINDOWS_PREFIXES=""

# A private apt configuration with the source entries of the Debian release this machine runs,
# so that the system's own apt configuration stays as it is.
apt_options=(-o "Dir::Etc::SourceList=$cache/apt/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt/cache")
prepare_apt() {
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial"
    cat > "$cache/apt/sources.list" <<EOF
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
EOF
    apt-get -q "${apt_options[@]}" update >> "$cache/logs/apt.log" 2>&1
}

# Fetches the upstream source of a Debian source package (PACKAGE or PACKAGE=VERSION) and prints
# the upstream version. Debian's own patches are not needed for a Windows build.
fetch() {
    local spec=$1 package=${1%%=*} tarball
    (cd "$cache/sources" && apt-get -q "${apt_options[@]}" source --download-only "$spec" \
        >> "$cache/logs/apt.log" 2>&1) || true
    tarball=$(ls -t "$cache/sources/${package}_"*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -1)
    [ -n "$tarball" ] || { echo "could not fetch the source of $package (see $cache/logs/apt.log)" >&2; exit 1; }
    tarball=${tarball##*/}
    echo "${tarball#"${package}_"}" | sed 's/\.orig\.tar\..*//; s/+\(dfsg\|ds\).*//'
}

# Unpacks the upstream tarball of PACKAGE into a fresh folder and prints that folder.
unpack() {
    local package=$1 folder=$cache/work/$1 tarball
    tarball=$(ls -t "$cache/sources/${package}_"*.orig.tar.* | grep -v '\.asc$' | head -1)
    rm -rf "$folder" && mkdir -p "$folder"
    tar -C "$folder" -xf "$tarball"
    echo "$folder/$(ls "$folder" | head -1)"
}

# Runs "build_NAME SOURCE PREFIX" unless PREFIX is complete; adds PREFIX to the list either way.
built() {
    local name=$1 version=$2 prefix=$cache/$1-$2 started
    TARN_WINDOWS_PREFIXES="${TARN_WINDOWS_PREFIXES:+$TARN_WINDOWS_PREFIXES;}$prefix"
    [ -f "$prefix/.done" ] && { echo "$name $version: ready in $prefix" >&2; return 0; }
    echo "$name $version: building into $prefix (log: $cache/logs/$name.log)" >&2
    started=$SECONDS
    rm -rf "$prefix"
    local source
    source=$(unpack "$3")
    if ! "build_$name" "$source" "$prefix" > "$cache/logs/$name.log" 2>&1; then
        tail -30 "$cache/logs/$name.log" >&2
        echo "$name $version: build failed (see $cache/logs/$name.log)" >&2
        exit 1
    fi
    rm -rf "$cache/work/$3"
    echo "$((SECONDS - started))" > "$prefix/.done"
    echo "$name $version: built in $((SECONDS - started)) s" >&2
}

cmake_build() {
    local source=$1 prefix=$2
    shift 2
    cmake -G Ninja -S "$source" -B "$source/tarn-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    cmake --build "$source/tarn-build" -j "$jobs"
    cmake --install "$source/tarn-build"
}

build_openssl() {
    # Only libcrypto is used (digests, Blowfish, random bytes); linked statically.
    (cd "$1" && ./Configure mingw64 --cross-compile-prefix=$host- --prefix="$2" --libdir=lib \
        no-shared no-module no-tests &&
        make -j "$jobs" build_libs && make install_dev)
}

build_curl() {
    # HTTPS through Windows' own TLS (Schannel) and its certificate store.
    cmake_build "$1" "$2" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
        -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF \
        -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DCURL_DISABLE_LDAP=ON \
        -DENABLE_UNICODE=ON
}

build_libarchive() {
    # ZIP (deflate through MinGW's zlib, linked in) and RAR are all the launcher opens. One of
    # libarchive's checks runs a program, under wine.
    WINEPREFIX=$cache/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    cmake_build "$1" "$2" -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
        -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
        -DENABLE_OPENSSL=OFF -DENABLE_CNG=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_LZMA=OFF \
        -DENABLE_ZSTD=OFF -DENABLE_BZip2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LIBB2=OFF \
        -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_ZLIB=ON
}

build_pcre2() {
    cmake_build "$1" "$2" -DBUILD_SHARED_LIBS=OFF -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_TESTS=OFF \
        -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_SUPPORT_JIT=OFF
}

build_simdjson() {
    cmake_build "$1" "$2" -DBUILD_SHARED_LIBS=OFF -DSIMDJSON_JUST_LIBRARY=ON \
        -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=ON
}

build_googletest() {
    cmake_build "$1" "$2" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
}

build_nlohmann_json() {
    cmake_build "$1" "$2" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

build_httplib() {
    # Header only; the tests and tarn-opsim serve HTTP with it.
    cmake_build "$1" "$2" -DHTTPLIB_COMPILE=OFF -DHTTPLIB_USE_OPENSSL_IF_AVAILABLE=OFF \
        -DHTTPLIB_USE_ZLIB_IF_AVAILABLE=OFF -DHTTPLIB_USE_BROTLI_IF_AVAILABLE=OFF
}

build_qtbase() {
    # Qt's build tools (moc, rcc, uic) come from the host's qt6-base-dev of the same version.
    # Debian's source lacks the tablet library, so tablet events are off; the Windows platform
    # plugin needs OpenGL, loaded at run time.
    cmake_build "$1" "$2" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_testlib=OFF -DFEATURE_openssl=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_opengl_dynamic=ON -DFEATURE_vulkan=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
}

prepare_apt
built openssl "$(fetch openssl)" openssl
built curl "$(fetch curl)" curl
built libarchive "$(fetch libarchive)" libarchive
built pcre2 "$(fetch pcre2)" pcre2
built simdjson "$(fetch simdjson)" simdjson
built googletest "$(fetch googletest)" googletest
built nlohmann_json "$(fetch nlohmann-json3)" nlohmann-json3
built httplib "$(fetch cpp-httplib)" cpp-httplib
# The host's moc and rcc must be the version of the Qt they generate code for.
built qtbase "$(fetch "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)")" qt6-base
echo "$TARN_WINDOWS_PREFIXES"
