#!/usr/bin/env python3
"""Prints the README's table of the model release, one row per language, from the packages
that tools/build-release.sh wrote (their meta.json), the language table and the published
UDPipe 1 figures (tools/udpipe1-figures.tsv).

    tools/release-table.py RELEASE_DIR [--ud UD_ROOT --bench build/bench_engine [--tokens N]]

With --bench, each model is unpacked and build/bench_engine measures its speed (tokenize + tag
+ lemmatize, tokens per CPU second) on the "# text" lines of the file its accuracy comes from.
"""
import argparse
import csv
import json
import os
import re
import subprocess
import sys
import tempfile
import zipfile

TOOLS = os.path.dirname(os.path.abspath(__file__))


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        return [row for row in csv.reader(f, delimiter="\t") if row and not row[0].startswith("#")]


def package_of(release_dir, name):
    """The newest package file of model `name` in the release folder, or None."""
    found = []
    for key in os.listdir(release_dir):
        if key.startswith(name + "-"):
            path = os.path.join(release_dir, key, key + "-py3-none-any.whl")
            if os.path.isfile(path):
                found.append(path)
    return sorted(found)[-1] if found else None


def meta_of(package):
    with zipfile.ZipFile(package) as z:
        member = next(n for n in z.namelist() if n.endswith("/meta.json") and n.count("/") == 2)
        return json.loads(z.read(member))


def tokens_per_second(package, bench, text_file, tokens):
    with tempfile.TemporaryDirectory() as tmp:
        with zipfile.ZipFile(package) as z:
            z.extractall(tmp)
        meta = next(os.path.join(root, "meta.json") for root, _, files in os.walk(tmp)
                    if "meta.json" in files and os.path.basename(root).count("-") == 1)
        out = subprocess.run([bench, os.path.dirname(meta), text_file, str(tokens)],
                             capture_output=True, text=True, check=True).stdout
    match = re.search(r"^tokenize\+tag\+lemmatize\s.*?(\d+) tokens/s \(CPU\)", out, re.M)
    return int(match.group(1)) if match else None


def figure(value):
    return "" if value is None else f"{value:.2f}"


def thousands(n):
    return f"{n:,}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("release_dir")
    parser.add_argument("--table", default=os.path.join(TOOLS, "release-languages.tsv"))
    parser.add_argument("--udpipe", default=os.path.join(TOOLS, "udpipe1-figures.tsv"))
    parser.add_argument("--ud", help="UD treebanks root (for --bench)")
    parser.add_argument("--bench", help="the bench_engine program")
    parser.add_argument("--tokens", type=int, default=200000)
    args = parser.parse_args()
    if args.bench and not args.ud:
        parser.error("--bench needs --ud")

    udpipe = {row[0]: row[1:] for row in read_tsv(args.udpipe)}
    print("| lang | treebank | train sents / words | split | UPOS | XPOS | UFeats | LEMMA "
          "| tokens F1 | words F1 | sent. F1 | tokens/s | package | UDPipe 1 (full data): UPOS / XPOS / "
          "UFeats / LEMMA | UDPipe 1: words / sent. F1 |")
    print("|---" * 15 + "|")
    missing = []
    for lang, name, treebank, _train, dev, test, _licence in read_tsv(args.table):
        package = package_of(args.release_dir, name)
        if not package:
            missing.append(lang)
            continue
        meta = meta_of(package)
        source = meta["sources"][0]
        split = "test" if "test" in meta["accuracy"] else "dev"
        acc = meta["accuracy"][split]
        speed = ""
        if args.bench:
            first = (test if split == "test" else dev).split("+")[0]
            path = os.path.join(args.ud, first if "/" in first else os.path.join(treebank, first))
            measured = tokens_per_second(package, args.bench, path, args.tokens)
            speed = thousands(measured) if measured else ""
        theirs = udpipe.get(lang)
        tagging = " / ".join(theirs[1:5]) if theirs else ""
        raw = " / ".join(theirs[5:7]) if theirs else ""
        if theirs and theirs[0] != treebank.removeprefix("UD_").removesuffix("-devtest"):
            tagging = f"{tagging} ({theirs[0]})"
        print(f"| {lang} | {source['name']} | {thousands(source['train']['sentences'])} / "
              f"{thousands(source['train']['tokens'])} | {split} | {figure(acc.get('upos'))} | "
              f"{figure(acc.get('xpos'))} | {figure(acc.get('feats'))} | "
              f"{figure(acc.get('lemma'))} | {figure(acc.get('token_f1'))} | "
              f"{figure(acc.get('words_f1', acc.get('token_f1')))} | "
              f"{figure(acc.get('sentence_f1'))} | {speed} | "
              f"{os.path.getsize(package) / 1e6:.1f} MB | {tagging} | {raw} |")
    if missing:
        print(f"\nNot in the release: {', '.join(missing)}", file=sys.stderr)


if __name__ == "__main__":
    main()
