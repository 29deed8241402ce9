#!/usr/bin/env bash
# Cross-builds the engine, parlune-nlp.exe and the engine's test programs for 64-bit Windows
# with Debian's MinGW-w64 compilers into build-windows/, statically linked, and writes
# build-windows/parlune-nlp-<version>-windows-x86_64.zip (the program, its licence, a README).
# The libraries Debian has no MinGW build of (libzip, GoogleTest) are built from Debian's
# sources into build-windows/deps/ once and kept there.
# Usage: tools/build-windows.sh [extra CMake options]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh windows

out=$PWD/build-windows
deps=$out/deps
prefix=$deps/prefix
toolchain=$PWD/tools/windows/mingw-w64-x86_64.cmake
jobs=${PARLUNE_JOBS:-$(nproc)}
cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPARLUNE_WINDOWS_PREFIX="$prefix"
       -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")

# libzip from Debian's source package, fetched through a private list of source archives so
# that the system's apt configuration stays as it is; apt checks it against the signed index.
build_libzip() {
  local apt=$deps/apt src=$deps/src
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$src"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
       "http://deb.debian.org/debian bookworm main" > "$apt/sources.list"
  local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
                 -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
                 -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" -qq)
  apt-get "${options[@]}" update
  rm -rf "$src/libzip"*
  (cd "$src" && apt-get "${options[@]}" source --download-only libzip)
  mkdir -p "$src/libzip"
  tar -xf "$src"/libzip_*.orig.tar.* -C "$src/libzip" --strip-components=1
  tar -xf "$src"/libzip_*.debian.tar.* -C "$src/libzip"
  if [ -f "$src/libzip/debian/patches/series" ]; then
    while read -r patch; do
      [ -n "$patch" ] && patch -s -d "$src/libzip" -p1 < "$src/libzip/debian/patches/$patch"
    done < <(grep -v '^#' "$src/libzip/debian/patches/series")
  fi
  cmake -S "$src/libzip" -B "$deps/libzip-build" "${cross[@]}" -DBUILD_SHARED_LIBS=OFF \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
  cmake --build "$deps/libzip-build" -j"$jobs" >/dev/null
  cmake --install "$deps/libzip-build" >/dev/null
}

# GoogleTest from Debian's googletest package (/usr/src/googletest).
build_gtest() {
  cmake -S /usr/src/googletest -B "$deps/gtest-build" "${cross[@]}" -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$deps/gtest-build" -j"$jobs" >/dev/null
  cmake --install "$deps/gtest-build" >/dev/null
}

# nlohmann/json is headers only: Debian's copy, placed in the prefix beside the others so that
# no folder of the build machine's own headers comes into the Windows build.
copy_json() {
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

[ -f "$prefix/lib/libzip.a" ] || build_libzip
[ -f "$prefix/lib/libgtest.a" ] || build_gtest
[ -d "$prefix/include/nlohmann" ] || copy_json

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
# The fixture models of the tests are trained by parlune-nlp.exe under Wine.
cmake -S . -B "$out" "${cross[@]}" -DPARLUNE_BUILD_APP=OFF -DPARLUNE_BUILD_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/tools/windows/wine-run.sh" \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
  -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include "$@"
cmake --build "$out" -j"$jobs"

version=$(sed -n 's/^set(PARLUNE_ENGINE_VERSION \(.*\))$/\1/p' CMakeLists.txt)
stage=$out/zip/parlune-nlp-$version-windows-x86_64
rm -rf "$out/zip"
mkdir -p "$stage"
cp "$out/parlune-nlp.exe" "$stage/"
cp /usr/share/common-licenses/GPL-3 "$stage/COPYING.txt"
{ cat tools/windows/LICENSE.txt; echo; echo "libzip:"; cat "$deps/src/libzip/LICENSE"; } \
  | sed 's/$/\r/' > "$stage/LICENSE.txt"
sed -e "s/@VERSION@/$version/g" -e "s/@VERSION_SERIES@/${version%.*}/g" -e 's/$/\r/' \
  tools/windows/README.txt > "$stage/README.txt"
archive=$out/parlune-nlp-$version-windows-x86_64.zip
rm -f "$archive"
(cd "$out/zip" && cmake -E tar cf "$archive" --format=zip "$(basename "$stage")")
echo "$archive"
