// The coarse word classes the output display colours words by, and their colours.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <string_view>

enum class PosCategory : unsigned char {
  Noun,
  ProperNoun,
  Verb,
  Adjective,
  Adverb,
  Pronoun,
  Number,
  FunctionWord,
  Punctuation,  // punctuation marks and symbols
  Other,        // interjections, foreign words, unknown labels
};

constexpr std::size_t kPosCategoryCount = 10;

// Every category, in legend order.
const std::array<PosCategory, kPosCategoryCount>& posCategories();

// The category of a Universal POS label (AUX counts as a verb, DET, ADP, CCONJ, SCONJ and
// PART as function words, SYM as punctuation); Other for any other label.
PosCategory categoryOfUniversalPos(std::string_view pos);

// The category of a model's own tag, from the engine's explanation of it for language `lang`
// ("noun, singular or mass" is a noun); Other when the engine cannot explain it.
PosCategory categoryOfTag(std::string_view tag, std::string_view lang);

// True for the Universal POS labels of content words: NOUN, PROPN, VERB, ADJ, ADV.
bool isContentUniversalPos(std::string_view pos);

// How a category is shown: the legend's name, the background and the text colour. The
// backgrounds are the Okabe–Ito colours, which stay apart under every kind of colour blindness;
// function words keep the box's own colours, punctuation is grey, the rest italic.
struct PosColours {
  QString name;
  QColor background;  // invalid: no background
  QColor text;        // invalid: the box's own text colour
  bool italic = false;
};
const PosColours& coloursOf(PosCategory category);
