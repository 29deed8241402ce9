/*
 * Holds the display options as one static table, built on the first call and shared by every later
 * call. The order of entries is the order of the display list. Within an entry, the order of keys
 * is the order in which a job writes a token's fields.
 */
#include "jobs/DisplayOptions.h"

const std::vector<DisplayOption>& displayOptions() {
  // A name split at '+' is not its key list: "word" stands for "text" and "pos_tag" for "tag",
  // except in the last entry, which uses "tag" itself.
  static const std::vector<DisplayOption> options = {
      {QStringLiteral("word"), {QStringLiteral("text")}},
      {QStringLiteral("pos"), {QStringLiteral("pos")}},
      {QStringLiteral("pos_tag"), {QStringLiteral("tag")}},
      {QStringLiteral("lemma"), {QStringLiteral("lemma")}},
      {QStringLiteral("word+pos_tag"), {QStringLiteral("text"), QStringLiteral("tag")}},
      {QStringLiteral("word+pos"), {QStringLiteral("text"), QStringLiteral("pos")}},
      {QStringLiteral("word+lemma"), {QStringLiteral("text"), QStringLiteral("lemma")}},
      {QStringLiteral("word+pos+lemma"),
       {QStringLiteral("text"), QStringLiteral("pos"), QStringLiteral("lemma")}},
      {QStringLiteral("word+pos_tag+lemma"),
       {QStringLiteral("text"), QStringLiteral("tag"), QStringLiteral("lemma")}},
      {QStringLiteral("word+lemma+pos"),
       {QStringLiteral("text"), QStringLiteral("lemma"), QStringLiteral("pos")}},
      {QStringLiteral("word+lemma+pos_tag"),
       {QStringLiteral("text"), QStringLiteral("lemma"), QStringLiteral("tag")}},
      {QStringLiteral("word+tag+pos+lemma"),
       {QStringLiteral("text"), QStringLiteral("tag"), QStringLiteral("pos"),
        QStringLiteral("lemma")}},
  };
  return options;
}
