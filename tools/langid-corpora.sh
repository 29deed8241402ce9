#!/bin/bash
# Prints the corpora of the language identifier, one "CODE=FILE[+FILE...]" per line: the train
# (or dev) files of every language of the release table, then those of extra rows given as
# "CODE=TREEBANK_FOLDER" (their train.conllu or dev.conllu).
#
# usage: tools/langid-corpora.sh train|dev [--ud UD_ROOT] [--table FILE] [CODE=FOLDER ...]
#   --ud     the UD root (env PARLUNE_UD_ROOT; default /work/shared/ud)
#   --table  the release table (env PARLUNE_RELEASE_TABLE; default tools/release-languages.tsv)
set -euo pipefail

die() { echo "langid-corpora: $*" >&2; exit 1; }
repo=$(cd "$(dirname "$0")/.." && pwd)
part=${1:-}
[ "$part" = train ] || [ "$part" = dev ] || die "the first argument is train or dev"
shift
ud_root=${PARLUNE_UD_ROOT:-/work/shared/ud}
table=${PARLUNE_RELEASE_TABLE:-$repo/tools/release-languages.tsv}
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --ud) ud_root=$2; shift 2 ;;
    --table) table=$2; shift 2 ;;
    *=*) extra+=("$1"); shift ;;
    *) die "unknown argument '$1'" ;;
  esac
done

# One table field as paths: "file" inside the treebank folder or "Folder/file" below the root.
paths() {
  local treebank=$1 names=$2 out=() name
  IFS='+' read -r -a parts <<<"$names"
  for name in "${parts[@]}"; do
    case $name in
      */*) out+=("$ud_root/$name") ;;
      *) out+=("$ud_root/$treebank/$name") ;;
    esac
  done
  (IFS='+'; echo "${out[*]}")
}

seen=" "
while IFS= read -r line || [ -n "$line" ]; do
  case $line in ''|'#'*) continue ;; esac
  IFS=$'\t' read -r lang _ treebank train dev _ <<<"$line"
  names=$train
  [ "$part" = dev ] && names=$dev
  [ "$names" = - ] && continue
  echo "$lang=$(paths "$treebank" "$names")"
  seen+="$lang "
done <"$table"
for row in "${extra[@]+"${extra[@]}"}"; do
  lang=${row%%=*}
  [[ $seen == *" $lang "* ]] && continue
  echo "$lang=$ud_root/${row#*=}/$part.conllu"
done
