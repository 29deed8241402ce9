#!/usr/bin/env bash
# The speed figures of the README, all from one run:
#   1. the engine on one core (bench_engine: tokenizer alone, whole pipeline, each component
#      left out in turn, model load, peak memory);
#   2. `parlune-nlp tag --format text` over the same text repeated to about 1 M tokens, on one
#      thread and on two (wall and CPU time, peak memory, the two outputs compared);
#   3. NLTK's averaged perceptron (Debian python3-nltk), trained on the treebank's train file,
#      tagging the same words, and the ratio of the two (nothing is installed or downloaded).
#
# Usage: bench/speed-run.sh [MODEL] [TEXT.conllu] [TOKENS]
#   MODEL  a model folder or package (.whl); default the shipped English package
#   TEXT   a CoNLL-U file whose "# text" lines are the benchmark text; default EWT test
#   TOKENS about how many tokens to tag (default 1000000)
# Environment: BUILD (default build/) holds bench_engine and parlune-nlp.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$repo/build}
model=${1:-$(ls "$repo"/to_include/language_models/en_core_web_sm-*-py3-none-any.whl | head -n 1)}
text=${2:-$repo/../shared/ud/UD_English-EWT/test.conllu}
target=${3:-1000000}

die() { echo "speed-run: $*" >&2; exit 1; }
[ -x "$build/bench_engine" ] && [ -x "$build/parlune-nlp" ] || die "build the project first ($build)"
[ -e "$model" ] || die "no model $model"
[ -f "$text" ] || die "no text $text"

work=$(mktemp -d "${TMPDIR:-/tmp}/parlune-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT

# bench_engine reads a model folder: unpack a package first.
model_dir=$model
if [ -f "$model" ]; then
  unzip -q "$model" -d "$work/package"
  meta=$(find "$work/package" -mindepth 3 -maxdepth 3 -name meta.json | head -n 1)
  [ -n "$meta" ] || die "$model holds no model folder"
  model_dir=$(dirname "$meta")
fi

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== model: $model"
echo "== 1. engine, one core"
"$build/bench_engine" "$model_dir" "$text" "$target"

# The benchmark text as lines, repeated to about `target` tokens (blank-separated words as a
# rough count; the engine's own count is printed by bench_engine above).
grep '^# text = ' "$text" | sed 's/^# text = //' >"$work/sample.txt"
sample_words=$(wc -w <"$work/sample.txt")
[ "$sample_words" -gt 0 ] || die "$text has no '# text' lines"
repeats=$(( (target + sample_words - 1) / sample_words ))
for _ in $(seq "$repeats"); do cat "$work/sample.txt"; done >"$work/text.txt"
echo "== 2. parlune-nlp tag --format text, $(wc -l <"$work/text.txt") lines, $(wc -w <"$work/text.txt") blank-separated words"
for threads in 1 2; do
  /usr/bin/time -o "$work/time.$threads" -f "%e %U %S %M" \
    "$build/parlune-nlp" tag --model "$model" --format text --threads "$threads" \
    --input "$work/text.txt" --output "$work/out.$threads.conllu"
  read -r wall user sys peak <"$work/time.$threads"
  echo "threads $threads: $wall s wall, $user s user, $sys s system, peak $peak KB"
done
words=$(grep -c -E $'^[0-9]+\t' "$work/out.1.conllu" || true)
wall1=$(cut -d' ' -f1 "$work/time.1")
wall2=$(cut -d' ' -f1 "$work/time.2")
awk -v n="$words" -v w1="$wall1" -v w2="$wall2" 'BEGIN {
  printf "parlune-nlp tag: %d words; one thread %.0f words/s (wall, process start included); two threads %.2fx one\n",
         n, n / w1, w1 / w2 }'
if cmp -s "$work/out.1.conllu" "$work/out.2.conllu"; then
  echo "outputs of 1 and 2 threads: identical"
else
  echo "outputs of 1 and 2 threads: DIFFERENT"
fi

# NLTK is Debian's python3-nltk under Debian's Python; its perceptron is trained here on the
# training file of the text's treebank, so nothing is downloaded.
nltk_train=${NLTK_TRAIN:-$(dirname "$text")/train.conllu}
echo "== 3. NLTK averaged perceptron tagger, trained on $nltk_train, over the same words"
py=/usr/bin/python3
if ! "$py" -c 'import nltk' 2>/dev/null; then
  echo "skipped: NLTK is not installed on this machine (Debian package python3-nltk)"
  exit 0
fi
[ -f "$nltk_train" ] || die "no training file $nltk_train for NLTK (set NLTK_TRAIN)"
awk -F'\t' '/^[0-9]+\t/ { printf "%s ", $2 } /^$/ { print "" }' "$work/out.1.conllu" >"$work/tokens.txt"
"$py" - "$nltk_train" "$work/tokens.txt" "$words" "$wall1" <<'EOF'
import sys, time
from nltk.tag.perceptron import PerceptronTagger

def read_conllu(path):
    sentence = []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line:
            if sentence:
                yield sentence
            sentence = []
        elif not line.startswith("#"):
            cols = line.split("\t")
            if cols[0].isdigit():
                sentence.append((cols[1], cols[4] if cols[4] != "_" else cols[3]))
    if sentence:
        yield sentence

train_path, tokens_path, ours, our_wall = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
tagger = PerceptronTagger(load=False)
start = time.process_time()
tagger.train(list(read_conllu(train_path)), nr_iter=5)
print(f"NLTK training: {time.process_time() - start:.1f} s CPU, 5 iterations")
sentences = [line.split() for line in open(tokens_path, encoding="utf-8") if line.strip()]
words = sum(len(s) for s in sentences)
start = time.perf_counter()
for s in sentences:
    tagger.tag(s)
wall = time.perf_counter() - start
print(f"NLTK PerceptronTagger: {words} words, {wall:.2f} s wall, {words / wall:,.0f} words/s (tagging only)")
print(f"parlune-nlp tag --threads 1 (process start included) against NLTK: {(ours / our_wall) / (words / wall):.1f}x")
EOF
