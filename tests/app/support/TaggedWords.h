// Tagged texts made from hand-written tokens, as a text job would record them.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "analysis/TaggedText.h"

// A token with the given fields (a blank after it).
parlune::Token word(const std::string& text, const std::string& lemma, const std::string& pos,
                    const std::string& tag, bool sentenceStart = false,
                    const std::string& morph = std::string());

// The first word of a multiword token written `written` of `words` words.
parlune::Token firstOf(parlune::Token token, const std::string& written, unsigned words);

// `tokens` formatted as one horizontal line with `order`, into `output`, and their words.
TaggedTextPtr taggedText(const std::vector<parlune::Token>& tokens, QString* output = nullptr,
                         const QStringList& order = {"text", "tag"},
                         const std::string& lang = "en");
