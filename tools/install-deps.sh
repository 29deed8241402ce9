#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run Parlune; with "windows", also
# those of the Windows cross-build and its tests (MinGW-w64, Wine).
# Only missing packages are installed; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5svg5
  fonts-dejavu-core
  libzip-dev zlib1g-dev
  libpoppler-cpp-dev
  libuchardet-dev  # the encoding of legacy text files
  nlohmann-json3-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev
  iso-codes
  file go-md2man lintian appstream
  parallel
  wordnet-base wamerican  # the English lexicon for training (tools/lexicon)
  openssl jq
  groff libxml2-utils  # bench/corpus-run.sh: manual pages as text, the vertical text check
)
if [ "${1:-}" = windows ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev  # tools/build-windows.sh
    googletest  # the sources of GoogleTest, built for Windows
    wine64  # the Windows tests
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
