#!/usr/bin/env bash
# The speed figures of the README, all from one run:
#   1. the engine on one core (bench_engine: tokenizer alone, whole pipeline, each component
#      left out in turn, model load, peak memory);
#   2. `parlune-nlp tag --format text` over the same text repeated to about 1 M tokens, on one
#      thread and on two (wall and CPU time, peak memory, the two outputs compared);
#   3. NLTK's averaged perceptron tagger over the same tokens, when NLTK and its tagger's data
#      are installed on this machine (nothing is installed or downloaded here).
#
# Usage: bench/speed-run.sh [MODEL] [TEXT.conllu] [TOKENS]
#   MODEL  a model folder or package (.whl); default the shipped English package
#   TEXT   a CoNLL-U file whose "# text" lines are the benchmark text; default EWT test
#   TOKENS about how many tokens to tag (default 1000000)
# Environment: BUILD (default build/) holds bench_engine and parlune-nlp.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$repo/build}
model=${1:-$repo/to_include/language_models/en_core_web_sm-1.0.0-py3-none-any.whl}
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
  /usr/bin/time -f "threads $threads: %e s wall, %U s user, %S s system, peak %M KB" \
    "$build/parlune-nlp" tag --model "$model" --format text --threads "$threads" \
    --input "$work/text.txt" --output "$work/out.$threads.conllu"
done
if cmp -s "$work/out.1.conllu" "$work/out.2.conllu"; then
  echo "outputs of 1 and 2 threads: identical"
else
  echo "outputs of 1 and 2 threads: DIFFERENT"
fi

echo "== 3. NLTK averaged perceptron tagger (the same tokens, already split)"
if ! python3 -c 'import nltk' 2>/dev/null; then
  echo "skipped: NLTK is not installed on this machine"
  exit 0
fi
awk -F'\t' '/^[0-9]+\t/ { printf "%s ", $2 } /^$/ { print "" }' "$work/out.1.conllu" >"$work/tokens.txt"
python3 - "$work/tokens.txt" <<'EOF' || echo "skipped: NLTK's tagger data is not installed"
import sys, time
from nltk.tag.perceptron import PerceptronTagger
tagger = PerceptronTagger()
sentences = [line.split() for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
tokens = sum(len(s) for s in sentences)
start, cpu = time.perf_counter(), time.process_time()
for s in sentences:
    tagger.tag(s)
wall, cpu = time.perf_counter() - start, time.process_time() - cpu
print(f"NLTK PerceptronTagger: {tokens} tokens, {cpu:.2f} s CPU, {tokens / cpu:,.0f} tokens/s (CPU)")
EOF
