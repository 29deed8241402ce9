#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless, then tries the
# Debian package on this machine (install, use, upgrade, purge; needs root or sudo); then
# cross-builds the engine and parlune-nlp for Windows and runs their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
tests/package/installed_package.sh build
tools/build-windows.sh
tools/test-windows.sh build
