#include "models/TextLanguage.h"

#include <QStringList>

namespace text_language {

QString identifierFileName() { return QStringLiteral("language_identifier.bin"); }

QString modelLanguage(const QString& modelKeyOrName) {
  const int underscore = modelKeyOrName.indexOf(QLatin1Char('_'));
  return underscore > 0 ? modelKeyOrName.left(underscore) : QString();
}

QString languageName(const QString& code) { return get_language_name_from_code(code); }

parlune::LanguageGuess guess(const parlune::LanguageIdentifier* identifier, const QString& text) {
  if (!identifier) return {};
  return identifier->identify(text.left(kSampleChars).toStdString());
}

QString Question::text() const {
  QString sentence = QStringLiteral("This text looks %1, but the selected model is %2.")
                         .arg(languageName(textLanguage), languageName(modelLanguage));
  if (kind == Kind::OfferManager)
    sentence += QStringLiteral("\n\nNo %1 model is installed: the model manager can download one.")
                    .arg(languageName(textLanguage));
  return sentence;
}

namespace {

// How many parts after the language code two model names share in place:
// "en_core_web_sm" and "de_core_news_sm" share "core" and "sm".
int kinship(const QString& a, const QString& b) {
  const QStringList partsA = a.section(QLatin1Char('-'), 0, 0).split(QLatin1Char('_'));
  const QStringList partsB = b.section(QLatin1Char('-'), 0, 0).split(QLatin1Char('_'));
  int same = 0;
  for (int i = 1; i < partsA.size() && i < partsB.size(); ++i) same += partsA[i] == partsB[i];
  return same;
}

}  // namespace

Question decide(const parlune::LanguageGuess& guess, const QString& selectedKey,
                const std::vector<ModelEntry>& installed) {
  Question question;
  question.modelLanguage = modelLanguage(selectedKey);
  if (!guess.known() || question.modelLanguage.isEmpty()) return question;
  question.textLanguage = QString::fromStdString(guess.language);
  if (question.textLanguage == question.modelLanguage) return question;
  const ModelEntry* offered = nullptr;
  for (const ModelEntry& entry : installed) {
    if (modelLanguage(entry.model_name) != question.textLanguage) continue;
    if (!offered || kinship(entry.model_name, selectedKey) > kinship(offered->model_name, selectedKey))
      offered = &entry;
  }
  question.kind = offered ? Question::Kind::OfferModel : Question::Kind::OfferManager;
  if (offered) question.useKey = offered->model_key;
  return question;
}

}  // namespace text_language
