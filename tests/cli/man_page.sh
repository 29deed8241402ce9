#!/bin/sh
# The rendered parlune-nlp man page holds the usage of `parlune-nlp --help` and of every
# command's --help, line by line (blanks compared as one).
# usage: man_page.sh PARLUNE_NLP PAGE.1
set -eu
nlp=$1
page=$2
squeeze() { sed 's/[[:space:]][[:space:]]*/ /g; s/^ //; s/ $//'; }
rendered=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null | squeeze)
missing=0
check() {  # $1: text that must be on one rendered line
  if ! printf '%s\n' "$rendered" | grep -qF -- "$1"; then
    echo "not in the man page: $1"
    missing=1
  fi
}
"$nlp" --help | sed 1d | squeeze | while IFS= read -r line; do [ -z "$line" ] || echo "$line"; done \
  > "${TMPDIR:-/tmp}/man_page.$$"
commands=$(sed -n 's/^parlune-nlp \([a-z-]*\) .*/\1/p; s/^parlune-nlp \([a-z-]*\)$/\1/p' \
  "${TMPDIR:-/tmp}/man_page.$$")
for command in $commands; do
  "$nlp" "$command" --help | squeeze >> "${TMPDIR:-/tmp}/man_page.$$"
done
while IFS= read -r line; do
  [ -z "$line" ] || check "$line"
done < "${TMPDIR:-/tmp}/man_page.$$"
rm -f "${TMPDIR:-/tmp}/man_page.$$"
[ -n "$commands" ] || { echo "no commands in parlune-nlp --help"; missing=1; }
# What an older page lacked.
check "--lexicon LEXICON.tsv"
check "parlune-nlp evaluate --model MODEL_DIR|PACKAGE.whl"
exit "$missing"
