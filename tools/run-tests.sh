#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless, then tries the
# Debian package on this machine (install, use, upgrade, purge; needs root or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
tests/package/installed_package.sh build
