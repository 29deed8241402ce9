#!/bin/sh
# Writes an English lexicon for `parlune-nlp train --lexicon`: one line per word form, tag
# (Penn Treebank) and lemma, separated by tabs. Sources, all from Debian packages:
# WordNet 3.0 (wordnet-base: index files and exception lists of irregular forms) and the
# SCOWL word list (wamerican); inflected forms of the word list are traced back to their
# WordNet lemmas with WordNet's suffix rules. A few hand-written entries (abbreviations,
# symbols) come from english-extra.tsv beside this script.
# Usage: tools/lexicon/english-lexicon.sh > en.lexicon.tsv
set -eu
WN=${WORDNET_DIR:-/usr/share/wordnet}
WORDS=${WORD_LIST:-/usr/share/dict/american-english}
HERE=$(dirname "$0")
for f in "$WN/index.noun" "$WN/index.verb" "$WN/index.adj" "$WN/index.adv" \
         "$WN/noun.exc" "$WN/verb.exc" "$WN/adj.exc" "$WN/adv.exc" "$WORDS"; do
  [ -r "$f" ] || { echo "missing $f (install wordnet-base and wamerican)" >&2; exit 1; }
done
LC_ALL=C awk -v FS=' ' '
  FILENAME ~ /index\.(noun|verb|adj|adv)$/ {
    if ($0 ~ /^ / || $1 ~ /_/) next
    p = substr(FILENAME, match(FILENAME, /index\./) + 6)
    lemma[p, $1] = 1; cand[$1] = 1; next
  }
  FILENAME ~ /\.exc$/ {
    p = substr(FILENAME, match(FILENAME, /[a-z]+\.exc$/))
    sub(/\.exc$/, "", p)
    if ($1 ~ /_/) next
    for (k = 2; k <= NF; ++k) exc[p, $1] = exc[p, $1] " " $2
    cand[$1] = 1; next
  }
  { if ($0 !~ /'"'"'/) { cand[$0] = 1; if ($0 == tolower($0)) plain[$0] = 1 } }
  function out(form, tag, base) {
    key = form "\t" tag "\t" base
    if (!(key in seen)) { seen[key] = 1; print key }
  }
  # Regular inflections: form = base minus `cut` plus `add`; prints the tag when the base
  # is a WordNet lemma of part of speech p.
  function rule(w, lw, p, add, cut, tag,    base) {
    if (length(lw) <= length(add) + 1 || substr(lw, length(lw) - length(add) + 1) != add) return
    base = substr(lw, 1, length(lw) - length(add)) cut
    if ((p, base) in lemma) out(w, tag, base)
  }
  END {
    for (w in cand) {
      lw = tolower(w)
      if (w != lw) {
        # Names: capitalised words whose lower-case form is no word.
        if (!(lw in plain)) {
          if (w ~ /^[A-Z][a-z]+s$/ && (substr(w, 1, length(w) - 1) in cand) && !(substr(lw, 1, length(lw) - 1) in plain)) out(w, "NNPS", substr(w, 1, length(w) - 1))
          else out(w, "NNP", w)
        }
        continue
      }
      if (("noun", lw) in lemma) out(w, "NN", lw)
      if (("verb", lw) in lemma) { out(w, "VB", lw); out(w, "VBP", lw) }
      if (("adj", lw) in lemma) out(w, "JJ", lw)
      if (("adv", lw) in lemma) out(w, "RB", lw)
      if (("noun", lw) in exc) { n = split(exc["noun", lw], b, " "); for (k = 1; k <= n; ++k) out(w, "NNS", b[k]) }
      if (("verb", lw) in exc) {
        n = split(exc["verb", lw], b, " ")
        for (k = 1; k <= n; ++k) {
          if (lw ~ /ing$/) out(w, "VBG", b[k])
          else if (lw ~ /s$/ && lw !~ /ss$/) out(w, "VBZ", b[k])
          else { out(w, "VBD", b[k]); out(w, "VBN", b[k]) }
        }
      }
      if (("adj", lw) in exc) {
        n = split(exc["adj", lw], b, " ")
        for (k = 1; k <= n; ++k) {
          if (lw ~ /st$/) out(w, "JJS", b[k]); else if (lw ~ /er$/) out(w, "JJR", b[k])
        }
      }
      if (("adv", lw) in exc) {
        n = split(exc["adv", lw], b, " ")
        for (k = 1; k <= n; ++k) {
          if (lw ~ /st$/) out(w, "RBS", b[k]); else if (lw ~ /er$/) out(w, "RBR", b[k])
        }
      }
      rule(w, lw, "noun", "s", "", "NNS"); rule(w, lw, "noun", "ses", "s", "NNS")
      rule(w, lw, "noun", "xes", "x", "NNS"); rule(w, lw, "noun", "zes", "z", "NNS")
      rule(w, lw, "noun", "ches", "ch", "NNS"); rule(w, lw, "noun", "shes", "sh", "NNS")
      rule(w, lw, "noun", "men", "man", "NNS"); rule(w, lw, "noun", "ies", "y", "NNS")
      rule(w, lw, "verb", "s", "", "VBZ"); rule(w, lw, "verb", "ies", "y", "VBZ")
      rule(w, lw, "verb", "es", "e", "VBZ"); rule(w, lw, "verb", "es", "", "VBZ")
      rule(w, lw, "verb", "ed", "e", "VBD"); rule(w, lw, "verb", "ed", "", "VBD")
      rule(w, lw, "verb", "ed", "e", "VBN"); rule(w, lw, "verb", "ed", "", "VBN")
      rule(w, lw, "verb", "ied", "y", "VBD"); rule(w, lw, "verb", "ied", "y", "VBN")
      rule(w, lw, "verb", "ing", "e", "VBG"); rule(w, lw, "verb", "ing", "", "VBG")
      rule(w, lw, "adj", "er", "", "JJR"); rule(w, lw, "adj", "er", "e", "JJR")
      rule(w, lw, "adj", "est", "", "JJS"); rule(w, lw, "adj", "est", "e", "JJS")
      rule(w, lw, "adj", "ier", "y", "JJR"); rule(w, lw, "adj", "iest", "y", "JJS")
    }
  }
' "$WN/index.noun" "$WN/index.verb" "$WN/index.adj" "$WN/index.adv" \
  "$WN/noun.exc" "$WN/verb.exc" "$WN/adj.exc" "$WN/adv.exc" "$WORDS" | LC_ALL=C sort
[ -r "$HERE/english-extra.tsv" ] && grep -v '^#' "$HERE/english-extra.tsv" || true
