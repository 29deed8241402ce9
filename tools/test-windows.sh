#!/usr/bin/env bash
# Runs the engine and command-line tests of the Windows build (tools/build-windows.sh) under
# Wine, then checks that parlune-nlp.exe tags the text of UD English EWT test to the same bytes
# as the Linux build, with the shipped English package unpacked into a folder and with the
# package file itself, both named by Windows paths (Z:\...).
# Usage: tools/test-windows.sh [LINUX_BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build}
wine=$PWD/tools/windows/wine-run.sh
export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wine}

start=$(date +%s)
ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
echo "Windows tests under Wine: $(( $(date +%s) - start )) s"

# The EWT test set of the shared folder beside the repository (as the shipped model's test).
gold=
for dir in "$PWD/.." "$PWD/../.." "$PWD/../../.."; do
  if [ -f "$dir/shared/ud/UD_English-EWT/test.conllu" ]; then
    gold=$(cd "$dir" && pwd)/shared/ud/UD_English-EWT/test.conllu
    break
  fi
done
[ -n "$gold" ] || { echo "UD English EWT test set missing (shared/ud beside the repository)" >&2; exit 1; }

work=$(mktemp -d "$PWD/build-windows/same-output.XXXXXX")
trap 'rm -rf "$work"' EXIT
package=$(ls "$PWD"/to_include/language_models/en_core_web_sm-*-py3-none-any.whl)
(cd "$work" && cmake -E tar xf "$package")
model=$(dirname "$(ls "$work"/en_core_web_sm/*/meta.json)")
sed -n 's/^# text = //p' "$gold" > "$work/ewt-test.txt"
windows() { echo "Z:$1" | tr / '\\'; }

"$linux_build/parlune-nlp" tag --model "$model" --format text --input "$work/ewt-test.txt" \
  > "$work/linux.conllu"
for m in "$model" "$package"; do
  "$wine" build-windows/parlune-nlp.exe tag --model "$(windows "$m")" --format text \
    --input "$(windows "$work/ewt-test.txt")" > "$work/windows.conllu"
  if ! cmp "$work/linux.conllu" "$work/windows.conllu"; then
    echo "parlune-nlp.exe tag --model $(windows "$m") differs from the Linux build" >&2
    exit 1
  fi
done
echo "parlune-nlp.exe tags EWT test to the bytes of the Linux build" \
     "($(wc -l < "$work/ewt-test.txt") lines; model folder and package)"
