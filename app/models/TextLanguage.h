// The language of the text against the language of the chosen model: the identifier the
// application ships ("language_identifier.bin" in the resource folder) and the decision
// whether Start asks first.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "models/get_installed_language_models.h"
#include "parlune/langid.h"

using LanguageIdentifierPtr = std::shared_ptr<const parlune::LanguageIdentifier>;

namespace text_language {

// The shipped identifier's file name in the resource folder.
QString identifierFileName();

// The language code of a model key or name: what comes before its first "_"
// ("de_core_news_sm-1.1.0" -> "de"); empty when there is no "_".
QString modelLanguage(const QString& modelKeyOrName);
// The language name as the language list shows it ("de" -> "German").
QString languageName(const QString& code);

// At most this many characters of a text are looked at.
inline constexpr int kSampleChars = 20000;
// The identifier's guess for `text` (its first kSampleChars characters); unknown without an
// identifier.
parlune::LanguageGuess guess(const parlune::LanguageIdentifier* identifier, const QString& text);

// What Start does before it tags a typed text.
struct Question {
  enum class Kind {
    None,         // tag at once: the text is of the model's language, or cannot be placed
    OfferModel,   // "Use <language>", "Keep <model language>", Cancel
    OfferManager  // no model of the text's language installed: the model manager instead
  };
  Kind kind = Kind::None;
  QString textLanguage;   // code of the text's language
  QString modelLanguage;  // code of the selected model's language
  QString useKey;         // OfferModel: the installed model to switch to

  // "This text looks German, but the selected model is English." (and, when no model of
  // that language is installed, a sentence that says so).
  QString text() const;
};

// Asks only when the text is placed in a language other than the selected model's. The model
// offered is the installed one of that language whose name shares most parts in place with
// the selected model's name ("core", "sm"), then the first in list order.
Question decide(const parlune::LanguageGuess& guess, const QString& selectedKey,
                const std::vector<ModelEntry>& installed);

}  // namespace text_language
