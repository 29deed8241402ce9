#!/usr/bin/env bash
# Builds a corpus of real documents from installed Debian packages, with the reference text
# of each, for bench/documents/compare.py. Nothing here is committed: the corpus goes to
# OUT (default /tmp/parlune-corpus).
#
#   bench/documents/make-corpus.sh [OUT]
#
# Packages: texlive-lang-german texlive-lang-french texlive-lang-spanish (their manuals),
# manpages-de manpages-fr manpages-es manpages-ru, groff, pandoc, libreoffice-writer-nogui,
# qpdf, poppler-utils, nodejs-doc (a Markdown file with footnotes).
#
# PDF references: pdftotext's text (pdftotext -layout for counting line-end hyphens); DOCX
# references: pandoc's plain text without its note marks.
set -euo pipefail
out=${1:-/tmp/parlune-corpus}
mkdir -p "$out/src"
cd "$out"
texdoc=/usr/share/doc/texlive-doc

copy() {  # copy SOURCE NAME: a PDF from a package as it is
  if [ -f "$1" ]; then cp "$1" "$2"; else echo "missing: $1" >&2; fi
}

# TeX manuals: German, French, Spanish, English; hyphenated, with tables and footnotes.
copy $texdoc/latex/lshort-german/l2kurz.pdf de-l2kurz.pdf
copy $texdoc/texlive/texlive-de/texlive-de.pdf de-texlive.pdf
copy $texdoc/latex/lshort-french/lshort-fr.pdf fr-lshort.pdf
copy $texdoc/texlive/texlive-fr/texlive-fr.pdf fr-texlive.pdf
copy $texdoc/latex/lshort-spanish/lshort-a4.pdf es-lshort.pdf
copy $texdoc/texlive/texlive-es/texlive-es.pdf es-texlive.pdf
copy $texdoc/texlive/texlive-en/texlive-en.pdf en-texlive.pdf

# A rotated copy: every page turned by /Rotate 90.
[ -f de-texlive.pdf ] && qpdf --rotate=+90 de-texlive.pdf de-texlive-rotated.pdf

# Man pages set by groff as PDF (page headers and footers, tables of options).
for lang in fr es de; do
  for page in ls dpkg; do
    src=$(ls /usr/share/man/$lang/man1/$page.1.gz 2>/dev/null || true)
    [ -n "$src" ] || continue
    zcat "$src" | preconv -e utf-8 | groff -Tpdf -mandoc -dpaper=a4 -P-pa4 2>/dev/null \
      > "$lang-man-$page.pdf"
  done
done

# Two columns with German hyphenation, set by groff -ms from a German man page's text, with a
# code line that runs across the gutter.
# Its reference is the text it was set from, in order (pdftotext mixes the columns where the
# code line crosses).
if [ -f /usr/share/man/de/man1/ls.1.gz ]; then
  code='ls --format=long --time-style=+%Y-%m-%d --group-directories-first /usr/share'
  zcat /usr/share/man/de/man1/ls.1.gz | pandoc -f man -t plain --wrap=none |
    grep -av '^\s*$' | awk 'NR <= 120' > src/de-two-columns.lines
  {
    echo "Das Programm ls"
    awk -v code="$code" '{ print } NR == 8 { print code }' src/de-two-columns.lines
  } > src/de-two-columns.txt
  {
    printf '.hla de\n.hpf hyphen.den\n.ll 6.5i\n.TL\nDas Programm ls\n.2C\n'
    awk -v code="$code" '{ gsub(/\\/, "\\e"); if ($0 ~ /^[.\047]/) $0 = "\\&" $0
                           print ".PP"; print }
                         NR == 8 { print ".nf\n.ft CW\n" code "\n.ft R\n.fi" }' \
      src/de-two-columns.lines
  } | groff -Tpdf -ms -Kutf8 -P-pa4 2>/dev/null > de-two-columns.pdf
fi

# DOCX made by pandoc: man pages in Russian, German and French; a Markdown file with footnotes.
for lang in ru de fr; do
  src=/usr/share/man/$lang/man1/ls.1.gz
  [ -f "$src" ] && zcat "$src" | pandoc -f man -t docx -o "$lang-man-ls-pandoc.docx"
done
md=/usr/share/doc/nodejs/BUILDING.md
[ -f "$md" ] && pandoc -f gfm -t docx -o en-footnotes.docx "$md"

# DOCX made by LibreOffice from the HTML of the TeX Live guides (tables, lists, links).
for lang in de es; do
  html=$texdoc/texlive/texlive-$lang/texlive-$lang.html
  [ -f "$html" ] || continue
  cp "$html" "src/$lang-texlive-html.html"
  soffice --headless --convert-to docx:"MS Word 2007 XML" --outdir src \
    "src/$lang-texlive-html.html" >/dev/null 2>&1 || true
  [ -f "src/$lang-texlive-html.docx" ] && mv "src/$lang-texlive-html.docx" "$lang-texlive-lo.docx"
done

# The references.
mkdir -p ref
for f in *.pdf; do
  pdftotext -enc UTF-8 "$f" "ref/${f%.pdf}.txt"
  pdftotext -enc UTF-8 -layout "$f" "ref/${f%.pdf}.layout.txt"
done
[ -f src/de-two-columns.txt ] && cp src/de-two-columns.txt ref/de-two-columns.txt
for f in *.docx; do
  pandoc -t plain --wrap=none --columns=100000 "$f" | sed -E 's/\[[0-9]+\]//g' > "ref/${f%.docx}.txt"
done
ls -la "$out"
