#include "documents/PDFtoText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <QFile>
#include <memory>
#include <mutex>

#include "documents/DocumentError.h"

namespace {

// Poppler prints its complaints about damaged files to stderr; they are of no use here.
void silencePoppler() {
  static std::once_flag once;
  std::call_once(
      once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

QString fromUstring(const poppler::ustring& text) {
  const poppler::byte_array utf8 = text.to_utf8();
  return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

}  // namespace

QString convert_pdf_to_txt(const QString& path) {
  checkReadableFile(path);
  silencePoppler();
  const QByteArray nativePath = QFile::encodeName(path);
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_file(std::string(nativePath.constData(), nativePath.size())));
  if (!doc)
    throw DocumentError(QStringLiteral("\"%1\" cannot be read as a PDF document: it is damaged "
                                       "or not a PDF file")
                            .arg(path));
  if (doc->is_locked())
    throw DocumentError(
        QStringLiteral("the PDF document \"%1\" is protected by a password").arg(path));
  if (!doc->has_permission(poppler::perm_copy))
    throw DocumentError(
        QStringLiteral("the PDF document \"%1\" does not permit copying its text").arg(path));

  QString text;
  const int pages = doc->pages();
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page)
      throw DocumentError(
          QStringLiteral("page %1 of the PDF document \"%2\" cannot be read").arg(i + 1).arg(path));
    QString pageText = fromUstring(page->text(poppler::rectf(), poppler::page::physical_layout));
    if (i > 0 && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    text += pageText;
  }
  return text;
}
