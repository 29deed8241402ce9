#!/usr/bin/env bash
# Builds the Debian package parlune_<version>_<arch>.deb and prints its path.
# Usage: tools/build-package.sh [BUILD_DIR [OUT_DIR]]
#   Without BUILD_DIR, tools/build.sh installs what is missing and builds build/ first; a given
#   BUILD_DIR (configured and built already, e.g. the tests' build) is packaged as it is.
#   The package goes to OUT_DIR (default BUILD_DIR/package).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  tools/build.sh
fi
build_dir=${1:-build}
out_dir=${2:-$build_dir/package}
test -f "$build_dir/CPackConfig.cmake" || { echo "no CPackConfig.cmake in $build_dir" >&2; exit 1; }

mkdir -p "$out_dir"
rm -rf "$out_dir/_CPack_Packages" "$out_dir"/parlune_*.deb
# cpack installs the build into a staging folder of its own, then runs dpkg-shlibdeps on it.
cpack --config "$build_dir/CPackConfig.cmake" -B "$out_dir" > "$out_dir/cpack.log" 2>&1 ||
  { cat "$out_dir/cpack.log" >&2; exit 1; }
rm -rf "$out_dir/_CPack_Packages"
ls "$out_dir"/parlune_*.deb
