#include "jobs/TextToTag.h"

#include "documents/Hyphenation.h"
#include "helpers/FileIO.h"

DocumentContent textToTag(const QString& path, const parlune::Pipeline& nlp,
                          const ReadControl& control) {
  DocumentContent document = get_content(path, QStringLiteral("utf-8-sig"), control);
  if (document.error.isEmpty() && FileIO::extension(path).toLower() == QLatin1String(".pdf")) {
    // PDF lines end where the page's lines end: words broken there are joined again.
    document.content = joinHyphenatedWords(document.content, [&nlp](const QString& word) {
      return nlp.knows_word(word.toStdString());
    });
  }
  return document;
}
