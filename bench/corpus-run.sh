#!/usr/bin/env bash
# The corpus figures of the README, all from one run over about 2,000 plain-text files in
# several languages, made from the manual pages installed on this machine (rendered to text
# by groff; nothing is downloaded or committed):
#   1. one stream: every file joined into one text, tagged without names;
#   2. one process over all files, "# newdoc id" per file, into one CoNLL-U file;
#   3. the same as vertical text, then checked: cwb-encode when installed, else an XML
#      well-formedness check (xmllint, Debian libxml2-utils) of its structure in one root;
#   4. one process per file (the way to keep names before); PER_FILE=N runs only the first N
#      files and scales the time up to all of them.
# Wall and CPU time of each, the machine's load average before each.
#
# Usage: bench/corpus-run.sh [MODEL] [WORK]
#   MODEL  default the shipped English package; WORK  default $TMPDIR/parlune-corpus (the
#   corpus is kept there between runs; delete it to make it again)
# Environment: BUILD (default build/) holds parlune-nlp; FILES (default 2000); THREADS
#   (default 2); PER_FILE (default all).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$repo/build}
model=${1:-$(ls "$repo"/to_include/language_models/en_core_web_sm-*-py3-none-any.whl | head -n 1)}
work=${2:-${TMPDIR:-/tmp}/parlune-corpus}
files=${FILES:-2000}
threads=${THREADS:-2}
nlp=$build/parlune-nlp

die() { echo "corpus-run: $*" >&2; exit 1; }
[ -x "$nlp" ] || die "build the project first ($build)"
command -v groff >/dev/null || die "groff is needed to render the manual pages"

# --- The corpus: manual pages of seven languages and English, one .txt file each. ---
render() {  # render SOURCE TARGET: a manual page as plain UTF-8 text, kept when not tiny
  zcat -f "$1" 2>/dev/null | groff -k -man -Tutf8 -P-cbou 2>/dev/null > "$2" || true
  [ "$(stat -c %s "$2")" -ge 400 ] || rm -f "$2"
}
export -f render
if [ ! -d "$work/corpus" ]; then
  mkdir -p "$work/corpus"
  for lang in de fr es ru sv pt nl en; do
    dir=/usr/share/man/$lang
    [ "$lang" = en ] && dir=/usr/share/man
    count=$((files / 7))  # pages; English (a quarter more for tiny ones) fills up the rest
    [ "$lang" = en ] && count=$(((files - $(find "$work/corpus" -name '*.txt' | wc -l)) * 5 / 4))
    mkdir -p "$work/corpus/$lang"
    find "$dir"/man[1-8] -maxdepth 1 -type f 2>/dev/null | LC_ALL=C sort |
      awk -v n="$count" 'NR <= n' | while read -r page; do
        name=$(basename "$page"); name=${name%.gz}
        printf '%s\0%s\0' "$page" "$work/corpus/$lang/$name.txt"
      done | xargs -0 -n 2 -P 2 bash -c 'render "$0" "$1"'
  done
  # Exactly $files files: the English pages fill up what the other languages leave.
  find "$work/corpus" -name '*.txt' | LC_ALL=C sort | awk -F/ '{print $(NF-1) "\t" $0}' |
    sort -s -k1,1 | awk -v n="$files" -F'\t' '
      $1 != "en" { keep[++k] = $2; next } { en[++e] = $2 }
      END { for (i = 1; i <= e; i++) if (k < n) keep[++k] = en[i]; else print en[i] }' |
    xargs -r rm -f
fi

cd "$work"
find corpus -name '*.txt' | LC_ALL=C sort > list
n=$(wc -l < list)
bytes=$(cat $(cat list) | wc -c)
echo "corpus: $n files, $bytes bytes; languages: $(ls corpus | tr '\n' ' ')"
cat $(cat list) > stream.txt  # the order of the list, as --files-from reads it

timed() {  # timed NAME COMMAND...: wall and CPU seconds of the command
  local name=$1; shift
  echo "load average before $name: $(cut -d' ' -f1-3 /proc/loadavg)"
  /usr/bin/time -f "$name: %e s wall, %U s user, %S s system" "$@"
}

timed stream "$nlp" tag --model "$model" --format text --threads "$threads" \
  --input stream.txt --output stream.conllu
timed newdoc "$nlp" tag --model "$model" --format text --threads "$threads" \
  --files-from list --output newdoc.conllu
timed vertical "$nlp" tag --model "$model" --format text --threads "$threads" \
  --files-from list --output corpus.vert --output-format vertical
echo "words: stream $(grep -c $'^[0-9]*\t' stream.conllu), newdoc $(grep -c $'^[0-9]*\t' newdoc.conllu)"
echo "documents named: $(grep -c '^# newdoc id = ' newdoc.conllu)"
# The same sentences, but for the document lines and the numbers.
if diff <(grep -v -e '^# newdoc' -e '^# sent_id' newdoc.conllu) \
        <(grep -v '^# sent_id' stream.conllu) >/dev/null; then
  echo "newdoc output = stream output but for the names: yes"
else
  echo "newdoc output = stream output but for the names: no (a file without a final line end joins the next in the stream)"
fi

if command -v cwb-encode >/dev/null; then
  mkdir -p cwb/data cwb/registry
  cwb-encode -c utf8 -d cwb/data -f corpus.vert -R cwb/registry/corpus -xsB \
    -P lemma -P upos -P xpos -P feats -S doc:0+id -S p -S s:0+id -S mwt:0+form
  echo "cwb-encode: read"
elif command -v xmllint >/dev/null; then
  # Tokens are text lines; one root element makes the documents one XML document.
  { echo '<corpus>'; cat corpus.vert; echo '</corpus>'; } | xmllint --noout --huge - &&
    echo "xmllint: well-formed ($(grep -c '^<doc ' corpus.vert) documents, $(grep -c '^<s ' corpus.vert) sentences)"
else
  echo "corpus-run: neither cwb-encode nor xmllint is installed; vertical text not checked"
fi

per_file=${PER_FILE:-$n}
mkdir -p per-file
head -n "$per_file" list > per-file.list
echo "load average before per-file: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/time -f "per-file ($per_file files): %e s wall, %U s user, %S s system" \
  bash -c 'while read -r f; do "$0" tag --model "$1" --format text --threads "$2" \
    --input "$f" --output "per-file/${f//\//_}.conllu"; done < per-file.list' \
  "$nlp" "$model" "$threads"
