#!/usr/bin/env bash
# Builds the model release: trains and packages the models of tools/release-languages.tsv
# (all of them, or those of the languages named) into
#   RELEASE_DIR/<key>/<key>-py3-none-any.whl   (plus the treebank's LICENSE.txt beside it)
# so that any static HTTPS file server can host RELEASE_DIR, and regenerates
# compatibility.json and model_sizes.json in the resource folder from what it built,
# keeping the entries of languages it did not build. Then writes the Debian package of all
# the release's models, RELEASE_DIR/parlune-models_<version>_all.deb
# (tools/build-models-package.sh), and RELEASE_DIR/SHA256SUMS, the SHA-256 of every package
# in sha256sum's form, which the application checks downloads against.
#
# Usage: tools/build-release.sh [options] RELEASE_DIR [LANG ...]
#   --ud DIR          UD treebanks root    (env PARLUNE_UD_ROOT; default ../shared/ud beside the repository)
#   --table FILE      language table       (env PARLUNE_RELEASE_TABLE; default tools/release-languages.tsv)
#   --resources DIR   where the two JSON files are regenerated
#                                          (env PARLUNE_RESOURCE_DIR; default to_include)
#   --nlp BIN         the parlune-nlp tool (env PARLUNE_NLP; default build/parlune-nlp)
#   --jobs N          languages trained at the same time (env PARLUNE_RELEASE_JOBS; default 1)
#   --no-deb          no Debian package of the models
# Training is slow for big treebanks: run it under nice on a shared machine.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
ud_root=${PARLUNE_UD_ROOT:-$repo/../shared/ud}
table=${PARLUNE_RELEASE_TABLE:-$repo/tools/release-languages.tsv}
resources=${PARLUNE_RESOURCE_DIR:-$repo/to_include}
nlp=${PARLUNE_NLP:-$repo/build/parlune-nlp}
jobs=${PARLUNE_RELEASE_JOBS:-1}
deb=1

die() { echo "build-release: $*" >&2; exit 1; }
usage() { sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

while [ $# -gt 0 ]; do
  case $1 in
    --ud) ud_root=${2:?--ud needs a folder}; shift 2 ;;
    --table) table=${2:?--table needs a file}; shift 2 ;;
    --resources) resources=${2:?--resources needs a folder}; shift 2 ;;
    --nlp) nlp=${2:?--nlp needs a program}; shift 2 ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    --no-deb) deb=0; shift ;;
    -h|--help) usage ;;
    --) shift; break ;;
    -*) die "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
[[ $jobs =~ ^[1-9][0-9]{0,2}$ ]] || die "--jobs must be a whole number from 1 to 999, not '$jobs'"
release_dir=$1
shift
wanted=("$@")

command -v jq >/dev/null || die "jq is needed (tools/install-deps.sh installs it)"
[ -x "$nlp" ] || die "$nlp not found: build the project first, or pass --nlp"
[ -f "$table" ] || die "language table $table not found"
[ -d "$ud_root" ] || die "UD treebanks not found in $ud_root: pass --ud or set PARLUNE_UD_ROOT"
mkdir -p "$release_dir" "$resources"
release_dir=$(cd "$release_dir" && pwd)

engine_version=$("$nlp" version)
engine_series=$(echo "$engine_version" | cut -d. -f1,2)   # the compatibility member, e.g. 1.0

# The rows of the table to build, as "lang<TAB>name<TAB>treebank<TAB>train<TAB>dev<TAB>test<TAB>licence".
rows=()
while IFS= read -r line || [ -n "$line" ]; do
  case $line in ''|'#'*) continue ;; esac
  IFS=$'\t' read -r -a f <<<"$line"
  [ ${#f[@]} -eq 7 ] || die "$table: a row needs 7 tab-separated fields: $line"
  rows+=("$line")
done <"$table"

selected=()
if [ ${#wanted[@]} -eq 0 ]; then
  selected=("${rows[@]}")
else
  for lang in "${wanted[@]}"; do
    found=0
    for row in "${rows[@]}"; do
      if [ "${row%%$'\t'*}" = "$lang" ]; then selected+=("$row"); found=1; fi
    done
    [ $found -eq 1 ] || die "no language '$lang' in $table"
  done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/parlune-release.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The path of one data file named in the table: "file" inside the treebank folder, or
# "Folder/file" below the UD root (another treebank's data joined to this one).
data_path() {
  local treebank=$1 name=$2
  case $name in
    */*) echo "$ud_root/$name" ;;
    *) echo "$ud_root/$treebank/$name" ;;
  esac
}

# The treebank folders a row draws on: its own, then those named in "Folder/file" parts.
row_folders() {
  local treebank=$1
  shift
  echo "$treebank"
  local names part
  for names in "$@"; do
    IFS='+' read -r -a parts <<<"$names"
    for part in "${parts[@]}"; do
      [[ $part == */* ]] && echo "${part%%/*}"
    done
  done | awk '!seen[$0]++'
}

# The licence files of a row's folders: the one LICENSE.txt as it is, or, when the data come
# from several treebanks, each one's under a heading naming it.
write_licence() {
  local out=$1
  shift
  if [ $# -eq 1 ]; then
    [ -f "$ud_root/$1/LICENSE.txt" ] && cp "$ud_root/$1/LICENSE.txt" "$out"
    return 0
  fi
  local folder
  {
    echo "These data combine the following treebanks; each keeps its own licence."
    for folder in "$@"; do
      printf '\n==== %s\n\n' "$folder"
      cat "$ud_root/$folder/LICENSE.txt" 2>/dev/null || echo "(no LICENSE.txt)"
    done
  } >"$out"
}

# The data file of one split: the named file, or the "+"-joined files concatenated into a
# folder named after the treebanks they come from, which also holds their licence (the
# trainer reads both).
split_file() {
  local treebank=$1 names=$2 split=$3
  if [[ $names != *+* ]]; then
    local path
    path=$(data_path "$treebank" "$names")
    [ -f "$path" ] || die "$path not found"
    echo "$path"
    return
  fi
  local folders
  mapfile -t folders < <(row_folders "$treebank" "$names")
  local joined
  joined=$work/data/$(IFS='+'; echo "${folders[*]}")
  mkdir -p "$joined"
  write_licence "$joined/LICENSE.txt" "${folders[@]}"
  : >"$joined/$split.conllu"
  local part path
  IFS='+' read -r -a parts <<<"$names"
  for part in "${parts[@]}"; do
    path=$(data_path "$treebank" "$part")
    [ -f "$path" ] || die "$path not found"
    cat "$path" >>"$joined/$split.conllu"
  done
  echo "$joined/$split.conllu"
}

# Every file of every selected row must be there before hours of training start.
for row in "${selected[@]}"; do
  IFS=$'\t' read -r lang name treebank train dev test licence <<<"$row"
  for names in "$train" "$dev" "$test"; do
    [ "$names" = "-" ] && continue
    IFS='+' read -r -a parts <<<"$names"
    for part in "${parts[@]}"; do
      path=$(data_path "$treebank" "$part")
      [ -f "$path" ] || die "$lang: $path not found"
    done
  done
done

# Trains and packages one row into the release folder; on success writes
# "name<TAB>file<TAB>size" to the result file.
build_one() {
  local row=$1 result=$2
  local lang name treebank train dev test licence
  IFS=$'\t' read -r lang name treebank train dev test licence <<<"$row"
  echo "== $lang: $name from $treebank"
  local started=$SECONDS
  local args=(--lang "$lang" --name "$name" --license "$licence")
  args+=(--train "$(split_file "$treebank" "$train" train)")
  args+=(--dev "$(split_file "$treebank" "$dev" dev)")
  [ "$test" = "-" ] || args+=(--test "$(split_file "$treebank" "$test" test)")
  local model=$work/models/$name
  "$nlp" train "${args[@]}" --out "$model"
  local model_licence
  model_licence=$(jq -r '.license // "unknown"' "$model/meta.json")
  [ "$model_licence" = "$licence" ] ||
    die "$name: the table says '$licence', the model's meta.json '$model_licence'"
  mkdir -p "$work/packages/$name"
  "$nlp" package --model "$model" --out-dir "$work/packages/$name"

  local package file key size folders
  package=$(ls "$work/packages/$name"/*-py3-none-any.whl)
  file=$(basename "$package")
  key=${file%-py3-none-any.whl}
  mkdir -p "$release_dir/$key"
  mv -f "$package" "$release_dir/$key/$file"
  mapfile -t folders < <(row_folders "$treebank" "$train" "$dev" "$test")
  write_licence "$release_dir/$key/LICENSE.txt" "${folders[@]}"
  size=$(stat -c %s "$release_dir/$key/$file")
  printf '%s\t%s\t%s\n' "$name" "$file" "$size" >"$result"
  echo "   $release_dir/$key/$file ($size bytes, $licence, built in $((SECONDS - started)) s)"
}

# The rows run as up to $jobs background jobs, each line of their output marked with the
# language; a failed row stops neither the others nor the index update of those built.
mkdir -p "$work/results"
for i in "${!selected[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  lang=${selected[$i]%%$'\t'*}
  (build_one "${selected[$i]}" "$work/results/$i" 2>&1 | sed -u "s/^/[$lang] /") &
done
wait || true

compat_members='{}'
size_members='{}'
failed=()
for i in "${!selected[@]}"; do
  if [ ! -s "$work/results/$i" ]; then
    failed+=("${selected[$i]%%$'\t'*}")
    continue
  fi
  IFS=$'\t' read -r name file size <"$work/results/$i"
  version=${file#*-}
  version=${version%%-*}
  compat_members=$(jq -c --arg n "$name" --arg v "$version" '.[$n] = [$v]' <<<"$compat_members")
  size_members=$(jq -c --arg f "$file" --argjson s "$size" '.[$f] = $s' <<<"$size_members")
done

# Rewrites a JSON file of the resource folder through jq, atomically.
update_json() {
  local target=$resources/$1
  shift
  local current='{}'
  [ -s "$target" ] && current=$(cat "$target")
  jq --indent 2 "$@" <<<"$current" >"$target.tmp"
  mv "$target.tmp" "$target"
}

sorted='to_entries | sort_by(.key) | from_entries'
update_json compatibility.json --arg series "$engine_series" --argjson built "$compat_members" "
  .spacy = (.spacy // {})
  | .spacy[\$series] = ((.spacy[\$series] // {})
      | (if type == \"array\" then (map({(.): []}) | add // {}) else . end)
      | . + \$built | $sorted)"
update_json model_sizes.json --argjson built "$size_members" ". + \$built | $sorted"

echo "Release in $release_dir; updated $resources/compatibility.json and $resources/model_sizes.json"

if [ $deb -eq 1 ] && ls "$release_dir"/*/*-py3-none-any.whl >/dev/null 2>&1; then
  if command -v dpkg-deb >/dev/null; then
    started=$SECONDS
    deb_file=$("$repo/tools/build-models-package.sh" "$release_dir")
    echo "Models package $deb_file ($(stat -c %s "$deb_file") bytes, built in $((SECONDS - started)) s)"
  else
    echo "build-release: dpkg-deb not found: no Debian package of the models" >&2
  fi
fi

# The checksum list of everything the release folder offers, sorted by path.
(
  cd "$release_dir"
  LC_ALL=C find . -mindepth 1 -maxdepth 2 -type f \( -path './*/*-py3-none-any.whl' -o -name 'parlune-models_*_all.deb' \) |
    sed 's|^\./||' | LC_ALL=C sort | while IFS= read -r file; do sha256sum -- "$file"; done
) >"$release_dir/SHA256SUMS.tmp"
mv "$release_dir/SHA256SUMS.tmp" "$release_dir/SHA256SUMS"
echo "Checksums in $release_dir/SHA256SUMS"
[ ${#failed[@]} -eq 0 ] || die "failed: ${failed[*]} (see the lines marked with these languages)"
