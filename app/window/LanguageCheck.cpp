/*
 * Checks typed text against the selected model before tagging, loading the language identifier
 * lazily, at most once. beforeTextJob lets the job go without asking when no model is listed, when
 * the guessed language is unknown, or when decide finds nothing to ask. Otherwise it shows a
 * three-button question whose first button either switches to a matching installed model or asks
 * for the model manager.
 */
#include "window/LanguageCheck.h"

#include <QDir>
#include <exception>

#include "widgets/Dialogs.h"
#include "window/ModelChooser.h"

LanguageCheck::LanguageCheck(const QString& identifierPath, QWidget* dialogParent)
    : path_(identifierPath), dialogParent_(dialogParent) {}

const LanguageIdentifierPtr& LanguageCheck::identifier() {
  // tried_ makes a failed load final: the warning appears once, and later calls return the null
  // pointer without trying again.
  if (tried_) return identifier_;
  tried_ = true;
  try {
    // The path is converted to native separators before being passed to the loader as a
    // std::string.
    identifier_ = parlune::LanguageIdentifier::load(QDir::toNativeSeparators(path_).toStdString());
  } catch (const std::exception& e) {
    dialogs::warning(dialogParent_, QStringLiteral("Warning"),
                     QStringLiteral("The language of texts cannot be checked before tagging.\n\n%1")
                         .arg(QString::fromStdString(e.what())));
  }
  return identifier_;
}

LanguageCheck::Outcome LanguageCheck::beforeTextJob(const QString& text, ModelChooser& models) {
  const std::optional<QString> selected = models.selectedKey();
  if (!selected) return Outcome::Go;
  const parlune::LanguageGuess guess = text_language::guess(identifier().get(), text);
  // A language that cannot be recognised never holds the job back.
  if (!guess.known()) return Outcome::Go;
  std::vector<ModelEntry> installed;
  for (const auto& item : models.store().installed()) installed.push_back(item.first);
  const text_language::Question question = text_language::decide(guess, *selected, installed);
  if (question.kind == text_language::Question::Kind::None) return Outcome::Go;

  const QString keep =
      QStringLiteral("Keep %1").arg(text_language::languageName(question.modelLanguage));
  const QString textLanguage = text_language::languageName(question.textLanguage);
  const bool offerModel = question.kind == text_language::Question::Kind::OfferModel;
  const QString first = offerModel ? QStringLiteral("Use %1").arg(textLanguage)
                                   : QStringLiteral("Language Model Manager...");
  const int answer =
      dialogs::question(dialogParent_, QStringLiteral("Language of the text"), question.text(),
                        {first, keep, QStringLiteral("Cancel")});
  // Answers are button indexes: 1 is Keep, 0 is the first button, and any other value cancels.
  if (answer == 1) return Outcome::Go;
  if (answer != 0) return Outcome::Cancel;
  if (!offerModel) return Outcome::OpenManager;
  // When the offered key is not in the list, the job is cancelled rather than run with the old
  // model.
  return models.select(question.useKey) ? Outcome::Go : Outcome::Cancel;
}
