// Settings records a tagging job is started with.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "parlune/langid.h"
#include "parlune/nlp.h"

using NlpPipeline = std::shared_ptr<const parlune::Pipeline>;

struct SingleTextProcessorParams {
  NlpPipeline nlp;
  QStringList display_order;   // component keys: "text", "pos", "tag", "lemma"
  QString display_format;      // "horizontal" or "vertical"
  bool replace_line_endings = false;
  QString text;
};

struct MultiTextProcessorParams {
  NlpPipeline nlp;
  QStringList display_order;
  QString display_format;
  bool replace_line_endings = false;
  QStringList user_files;  // in list order
  // Names the files that look like another language than `model_language` (its code);
  // null: no check.
  std::shared_ptr<const parlune::LanguageIdentifier> identifier = nullptr;
  QString model_language = QString();
};
