// Before a job: the language of the text against the selected model's. A typed text that is
// clearly in another language makes Start ask first; a file job gets the identifier to name
// such files in its report. The identifier is read from the resource folder on first use.
#pragma once

#include <QString>
#include <optional>

#include "models/TextLanguage.h"

class ModelChooser;
class QWidget;

class LanguageCheck {
 public:
  // Reads the identifier at `identifierPath`; messages go to boxes over `dialogParent`.
  LanguageCheck(const QString& identifierPath, QWidget* dialogParent);

  // The identifier; null (after one warning that says why) when its file cannot be read.
  const LanguageIdentifierPtr& identifier();

  enum class Outcome {
    Go,          // tag (with the model now selected)
    Cancel,      // leave everything as it was
    OpenManager  // the user asked for the model manager
  };
  // Asks when `text` looks like another language than the model selected in `models`;
  // "Use <language>" selects the offered model there.
  Outcome beforeTextJob(const QString& text, ModelChooser& models);

 private:
  QString path_;
  QWidget* dialogParent_;
  bool tried_ = false;
  LanguageIdentifierPtr identifier_;
};
