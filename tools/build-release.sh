#!/usr/bin/env bash
# Builds the model release: trains and packages the models of tools/release-languages.tsv
# (all of them, or those of the languages named) into
#   RELEASE_DIR/<key>/<key>-py3-none-any.whl   (plus the treebank's LICENSE.txt beside it)
# so that any static HTTPS file server can host RELEASE_DIR, and regenerates
# compatibility.json and model_sizes.json in the resource folder from what it built,
# keeping the entries of languages it did not build.
#
# Usage: tools/build-release.sh [options] RELEASE_DIR [LANG ...]
#   --ud DIR          UD treebanks root    (env PARLUNE_UD_ROOT; default ../shared/ud beside the repository)
#   --table FILE      language table       (env PARLUNE_RELEASE_TABLE; default tools/release-languages.tsv)
#   --resources DIR   where the two JSON files are regenerated
#                                          (env PARLUNE_RESOURCE_DIR; default to_include)
#   --nlp BIN         the parlune-nlp tool (env PARLUNE_NLP; default build/parlune-nlp)
# Training is slow for big treebanks: run it under nice on a shared machine.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
ud_root=${PARLUNE_UD_ROOT:-$repo/../shared/ud}
table=${PARLUNE_RELEASE_TABLE:-$repo/tools/release-languages.tsv}
resources=${PARLUNE_RESOURCE_DIR:-$repo/to_include}
nlp=${PARLUNE_NLP:-$repo/build/parlune-nlp}

die() { echo "build-release: $*" >&2; exit 1; }
usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

while [ $# -gt 0 ]; do
  case $1 in
    --ud) ud_root=${2:?--ud needs a folder}; shift 2 ;;
    --table) table=${2:?--table needs a file}; shift 2 ;;
    --resources) resources=${2:?--resources needs a folder}; shift 2 ;;
    --nlp) nlp=${2:?--nlp needs a program}; shift 2 ;;
    -h|--help) usage ;;
    --) shift; break ;;
    -*) die "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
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

# The data file of one split: the named file, or the "+"-joined files concatenated into a
# folder named like the treebank that also holds its LICENSE.txt (the trainer reads both).
split_file() {
  local treebank=$1 names=$2 split=$3
  local folder=$ud_root/$treebank
  if [[ $names != *+* ]]; then
    [ -f "$folder/$names" ] || die "$folder/$names not found"
    echo "$folder/$names"
    return
  fi
  local joined=$work/data/$treebank
  mkdir -p "$joined"
  [ -f "$folder/LICENSE.txt" ] && cp "$folder/LICENSE.txt" "$joined/"
  : >"$joined/$split.conllu"
  local part
  IFS='+' read -r -a parts <<<"$names"
  for part in "${parts[@]}"; do
    [ -f "$folder/$part" ] || die "$folder/$part not found"
    cat "$folder/$part" >>"$joined/$split.conllu"
  done
  echo "$joined/$split.conllu"
}

compat_members='{}'
size_members='{}'
for row in "${selected[@]}"; do
  IFS=$'\t' read -r lang name treebank train dev test licence <<<"$row"
  echo "== $lang: $name from $treebank"
  args=(--lang "$lang" --name "$name"
        --train "$(split_file "$treebank" "$train" train)"
        --dev "$(split_file "$treebank" "$dev" dev)")
  [ "$test" = "-" ] || args+=(--test "$(split_file "$treebank" "$test" test)")
  model=$work/models/$name
  "$nlp" train "${args[@]}" --out "$model"
  mkdir -p "$work/packages/$name"
  "$nlp" package --model "$model" --out-dir "$work/packages/$name"

  package=$(ls "$work/packages/$name"/*-py3-none-any.whl)
  file=$(basename "$package")
  key=${file%-py3-none-any.whl}
  mkdir -p "$release_dir/$key"
  mv -f "$package" "$release_dir/$key/$file"
  [ -f "$ud_root/$treebank/LICENSE.txt" ] && cp "$ud_root/$treebank/LICENSE.txt" "$release_dir/$key/"

  model_licence=$(jq -r '.license // "unknown"' "$model/meta.json")
  [ "$model_licence" = "$licence" ] ||
    echo "build-release: warning: $key: the table says '$licence', the model's meta.json '$model_licence'" >&2
  size=$(stat -c %s "$release_dir/$key/$file")
  version=${key#*-}
  compat_members=$(jq -c --arg n "$name" --arg v "$version" '.[$n] = [$v]' <<<"$compat_members")
  size_members=$(jq -c --arg f "$file" --argjson s "$size" '.[$f] = $s' <<<"$size_members")
  echo "   $release_dir/$key/$file ($size bytes, $licence)"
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
