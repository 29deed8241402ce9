#!/usr/bin/env bash
# Installs the build into a throw-away prefix, starts the installed application with a fresh
# data folder and checks that it seeded app_resources there and made its model folders.
# Usage: installed_build.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > /dev/null
test -x "$work/prefix/bin/parlune"
test -f "$work/prefix/share/parlune/help.pdf"
test -f "$work/prefix/share/parlune/icons/orvale_crimson.png"
test ! -e "$work/prefix/share/parlune/language_model_builds"

export XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen
# The window stays open until it is closed; give it a moment to start, then end it.
status=0
timeout 6 "$work/prefix/bin/parlune" > "$work/log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
  echo "the installed application ended early (status $status):"; cat "$work/log"; exit 1
fi
resources="$work/data/Orvale/Parlune/app_resources"
for f in help.pdf license.pdf version_history.pdf icons/orvale_crimson.png; do
  test -f "$resources/$f" || { echo "missing $resources/$f"; exit 1; }
done
test -d "$resources/language_models" && test -d "$resources/language_model_builds"
echo "installed build: app_resources seeded in $resources"
