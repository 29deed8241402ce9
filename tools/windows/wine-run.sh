#!/usr/bin/env bash
# Runs a Windows program under Wine, headless, in the Wine prefix of the Windows build
# (WINEPREFIX, by default build-windows/wine), made on first use. Parallel builds start several
# programs at once: a lock lets only the first make the prefix while the others wait for it.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build-windows/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
    "$wineserver" -w
  fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
