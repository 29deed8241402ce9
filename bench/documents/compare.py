#!/usr/bin/env python3
"""Compares the words of the file job's tagged copies with reference texts.

    bench/documents/compare.py CORPUS [tagged|text]

CORPUS is the folder made by make-corpus.sh, after bench_app_tag_documents has tagged its
documents (display option "word": tokens separated by blanks) into CORPUS/tagged/ ("tagged",
the default), or written the text the job tags into CORPUS/text/ (with --text). For each
document: the reference's words (runs of letters and digits, NFKC-normalised, soft hyphens
removed), the share found in the tagged copy in order (a longest common subsequence, by
diff), the shares glued (one word of ours spans several of the reference) and split (several
of ours make one of the reference), and for PDFs the words split at a hyphen before lower case
that the job left split, against the line-end hyphens of the document (counted in pdftotext
-layout's text: a line ending in letters and a hyphen, the next starting in lower case).
"""
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

WORD = re.compile(r"\w+")


def normalise(text):
    return unicodedata.normalize("NFKC", text.replace("\u00ad", ""))


def words_and_gaps(text):
    """The words of `text` and, for each, the characters between it and the word before."""
    words, gaps, end = [], [], 0
    for match in WORD.finditer(text):
        words.append(match.group())
        gaps.append(text[end:match.start()])
        end = match.end()
    return words, gaps


def hunks(ref, ours):
    """diff's change hunks: (ref start, ref end, ours start, ours end), ends exclusive."""
    with tempfile.TemporaryDirectory() as tmp:
        a, b = os.path.join(tmp, "a"), os.path.join(tmp, "b")
        for path, words in ((a, ref), (b, ours)):
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(words) + "\n")
        out = subprocess.run(["diff", a, b], capture_output=True, text=True).stdout
    result = []
    for line in out.splitlines():
        m = re.match(r"^(\d+)(?:,(\d+))?([acd])(\d+)(?:,(\d+))?$", line)
        if not m:
            continue
        r1, r2, kind, o1, o2 = m.groups()
        r1, o1 = int(r1), int(o1)
        r2 = int(r2) if r2 else r1
        o2 = int(o2) if o2 else o1
        if kind == "a":
            result.append((r1, r1, o1 - 1, o2))
        elif kind == "d":
            result.append((r1 - 1, r2, o1, o1))
        else:
            result.append((r1 - 1, r2, o1 - 1, o2))
    return result


def classify(ref, ours, gaps, hunk):
    """Glued, split and hyphen-split words within one hunk."""
    r0, r1, o0, o1 = hunk
    i, j = r0, o0
    glued = split = hyphen_split = 0
    while i < r1 and j < o1:
        done = False
        for k in range(2, 8):
            if i + k <= r1 and "".join(ref[i:i + k]) == ours[j]:
                glued += 1
                i, j, done = i + k, j + 1, True
                break
            if j + k <= o1 and "".join(ours[j:j + k]) == ref[i]:
                split += 1
                if any("-" in g for g in gaps[j + 1:j + k]) and ours[j + 1][:1].islower():
                    hyphen_split += 1
                i, j, done = i + 1, j + k, True
                break
        if not done:
            i, j = i + 1, j + 1
    return glued, split, hyphen_split


def line_end_hyphens(layout_text):
    lines = [l.rstrip() for l in layout_text.splitlines()]
    count = 0
    for k, line in enumerate(lines[:-1]):
        if re.search(r"\w-$", line) and not re.search(r"\s-$", line):
            nxt = next((l.strip() for l in lines[k + 1:k + 3] if l.strip()), "")
            if nxt[:1].islower():
                count += 1
    return count


def main():
    corpus = sys.argv[1]
    kind = sys.argv[2] if len(sys.argv) > 2 else "tagged"
    docs = sorted(f for f in os.listdir(corpus) if f.endswith((".pdf", ".docx")))
    print("| document | reference words | recovered | glued | split | line-end hyphens | left split |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for doc in docs:
        stem = os.path.splitext(doc)[0]
        tagged = os.path.join(corpus, kind, (doc if kind == "text" else stem) + ".txt")
        ref_path = os.path.join(corpus, "ref", stem + ".txt")
        if not os.path.exists(tagged) or not os.path.exists(ref_path):
            print(f"| {doc} | not tagged or no reference | | | | | |")
            continue
        ref = WORD.findall(normalise(open(ref_path, encoding="utf-8").read()))
        ours, gaps = words_and_gaps(normalise(open(tagged, encoding="utf-8").read()))
        lost = 0
        glued = split = hyphen_split = 0
        for hunk in hunks(ref, ours):
            lost += hunk[1] - hunk[0]
            g, s, h = classify(ref, ours, gaps, hunk)
            glued, split, hyphen_split = glued + g, split + s, hyphen_split + h
        n = max(1, len(ref))
        hyphens, left = "n/a", "n/a"
        layout = os.path.join(corpus, "ref", stem + ".layout.txt")
        if os.path.exists(layout):
            total = line_end_hyphens(open(layout, encoding="utf-8").read())
            hyphens = str(total)
            left = f"{hyphen_split} ({100.0 * hyphen_split / max(1, total):.2f}%)"
        print(f"| {doc} | {len(ref)} | {100.0 * (len(ref) - lost) / n:.2f}% | "
              f"{100.0 * glued / n:.2f}% | {100.0 * split / n:.2f}% | {hyphens} | {left} |")


if __name__ == "__main__":
    main()
