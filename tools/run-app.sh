#!/usr/bin/env bash
# Installs what is missing, builds, and starts Parlune with the shipped English model.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh
exec build/parlune "$@"
