// Fuzzes the strict UTF-8 decoder against Qt's decoder: input is valid exactly when Qt decodes
// it without replacement, the decoded text is Qt's, and the reported offset is the first bad byte.
// Also runs the text-file decoder (UTF-16, legacy encodings) over the same bytes.
#include <cstddef>
#include <QTextCodec>
#include <cstdint>

#include "documents/TextDecoding.h"
#include "documents/Utf8Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  // Qt's decoder, told to keep a leading byte-order mark as the strict decoder does.
  const bool marked = bytes.startsWith("\xEF\xBB\xBF");
  QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
  const QString qt = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
  const bool qtValid = qt.toUtf8() == bytes;

  // The text-file decoder: valid UTF-8 without a mark or NUL bytes is read as UTF-8; any result
  // is either text or an error, and names an encoding only for what is not UTF-8.
  const DecodedText decoded = decodeTextBytes(bytes, true);
  if (!decoded.error.isEmpty() && (!decoded.text.isEmpty() || !decoded.encoding.isEmpty()))
    __builtin_trap();
  if (qtValid && !bytes.contains('\0') && !marked &&
      !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF") &&
      (decoded.text != qt || !decoded.encoding.isEmpty()))
    __builtin_trap();

  QString text;
  Utf8Error error;
  const bool valid = decodeUtf8Strict(bytes, text, error);
  if (valid != qtValid) __builtin_trap();
  if (valid) {
    if (text != qt) __builtin_trap();
    return 0;
  }
  if (!text.isEmpty() || error.offset >= size || error.byte != data[error.offset]) __builtin_trap();
  // Everything before the offset is valid, and the describing text names it.
  if (!validateUtf8(bytes.constData(), error.offset, nullptr)) __builtin_trap();
  if (!error.describe().contains(QString::number(error.offset))) __builtin_trap();
  return 0;
}
