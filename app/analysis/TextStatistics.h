// Figures of a tagged text: counts, type/token ratio, lexical density, the parts of speech
// and their most frequent lemmas; as a table for the clipboard and as CSV.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "analysis/TaggedText.h"

struct LemmaCount {
  QString lemma;
  qint64 count = 0;
};

struct PosCount {
  QString label;  // Universal POS, or the model's tag when it gives none
  PosCategory category = PosCategory::Other;
  qint64 count = 0;
  double share = 0;                // of all tokens
  std::vector<LemmaCount> lemmas;  // most frequent first, ties in character order
};

struct TextStatistics {
  qint64 tokens = 0;        // syntactic words, punctuation included, white space not
  qint64 words = 0;         // tokens but punctuation and symbols
  qint64 sentences = 0;
  qint64 types = 0;         // different words, compared in lower case
  qint64 contentWords = 0;  // nouns, proper nouns, verbs, adjectives, adverbs
  double typeTokenRatio = 0;   // types / words
  double lexicalDensity = 0;   // content words / words
  bool universalLabels = true;
  std::vector<PosCount> parts;  // most frequent first, ties in character order
};

// The figures of `text`, with the `topLemmas` most frequent lemmas of each part of speech (a
// word without a lemma counts under its form in lower case).
TextStatistics textStatistics(const TaggedText& text, int topLemmas = 20);

// The figures as rows of fields, the first row the header:
// Section, Item, Part of speech, Count, Share. Sections "Figures" (ratios in Share),
// "Parts of speech" (share of all tokens) and "Lemmas" (share of its part of speech).
std::vector<QStringList> statisticsRows(const TextStatistics& statistics);

// The rows as tab-separated lines joined by "\n", for pasting into a spreadsheet (tabs and
// line breaks inside a field become blanks).
QString statisticsTabbed(const TextStatistics& statistics);

// The rows as CSV lines joined by "\n" (RFC 4180 quoting: a field with a comma, a quote or
// a line break is quoted, its quotes doubled).
QString statisticsCsv(const TextStatistics& statistics);
