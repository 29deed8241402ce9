/*
 * Turns the raw bytes of a text file into a string by trying, in order, UTF-16 behind a byte-order
 * mark, strict UTF-8 through validateUtf8, and a legacy encoding guessed by uchardet and decoded
 * by a QTextCodec. Each outcome is a DecodedText, and every failure text is built by the same
 * helper with a "UnicodeDecodeError: " or "Error: " prefix. The UTF-8 path refuses NUL bytes
 * before validating. The UTF-16 and legacy paths test their decoded text for NUL characters or too
 * many stray control characters.
 */
#include "documents/TextDecoding.h"

#include <uchardet/uchardet.h>
#include <QTextCodec>
#include <memory>

#include "documents/Utf8Decoder.h"

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

DecodedText failed(const char* prefix, const QString& description) {
  return DecodedText{QString(), QString(), QString::fromLatin1(prefix) + description};
}

DecodedText binaryFile(const QString& why) {
  return failed("Error: ", QStringLiteral("this looks like a binary file, not text (%1)").arg(why));
}

// C0 control characters that plain text does not use (tab, line feed, vertical tab, form
// feed, carriage return and the old end-of-file mark Ctrl-Z aside).
bool isStrayControl(ushort c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A;
}

// More than one character in a hundred is a stray control character.
bool mostlyControls(const QString& text) {
  qsizetype controls = 0;
  for (const QChar c : text) controls += isStrayControl(c.unicode()) ? 1 : 0;
  // The threshold is strict and uses integers: 3 stray controls in 250 characters give 300 > 250,
  // so the text is binary, while 2 give 200, so it is not. A text with no stray controls is never
  // flagged, and that includes an empty text.
  return controls > 0 && controls * 100 > text.size();
}

DecodedText decodeUtf16(const QByteArray& bytes) {
  // Only the two marks reach here, so a text not starting with FF FE is big-endian.
  const bool little = bytes.startsWith("\xFF\xFE");
  if (bytes.size() % 2 != 0)
    return failed("UnicodeDecodeError: ",
                  QStringLiteral("the file starts with a UTF-16 byte-order mark but has an odd "
                                 "number of bytes (%1)")
                      .arg(bytes.size()));
  QString text;
  // The two mark bytes are not part of the text, so the text has one unit fewer than size/2.
  text.reserve(bytes.size() / 2 - 1);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
  // Starting at 2 skips the mark, and each unit is two bytes in the chosen order: FF FE 41 00
  // gives U+0041.
  for (int i = 2; i < bytes.size(); i += 2) {
    text += QChar(little ? ushort(s[i] | s[i + 1] << 8) : ushort(s[i] << 8 | s[i + 1]));
  }
  // Surrogates only in high-low pairs.
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const bool pair =
        c.isHighSurrogate() && i + 1 < text.size() && QChar(text.at(i + 1)).isLowSurrogate();
    // A valid pair is stepped over whole, so its low half is not later seen alone as unpaired.
    if (pair) {
      ++i;
    } else if (c.isSurrogate()) {
      // The offset is counted in bytes from the start of the file: two for the mark plus two per
      // unit, so a lone surrogate as unit 3 is reported at offset 8.
      return failed("UnicodeDecodeError: ",
                    QStringLiteral("the UTF-16 text has an unpaired surrogate 0x%1 at offset %2")
                        .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                        .arg(2 + 2 * i));
    } else if (c.unicode() == 0) {
      return binaryFile(QStringLiteral("it contains NUL characters"));
    }
  }
  if (mostlyControls(text)) return binaryFile(QStringLiteral("it is full of control characters"));
  return DecodedText{text, QString(), QString()};
}

// "WINDOWS-1252" as people write it: "Windows-1252".
QString displayName(const QByteArray& charset) {
  QString name = QString::fromLatin1(charset).toUpper();
  // Only the case of the "Windows-" prefix is restored: "windows-1252" becomes "Windows-1252",
  // while "ISO-8859-1" stays in upper case.
  if (name.startsWith(QLatin1String("WINDOWS-"))) name.replace(0, 8, QStringLiteral("Windows-"));
  return name;
}

}  // namespace

QByteArray detectEncoding(const QByteArray& bytes) {
  // uchardet_t is a pointer type, so the owner holds the pointee and uchardet_delete frees it on
  // every return.
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
      uchardet_new(), uchardet_delete);
  // A detector that cannot be created, or data it rejects, gives an empty name, which
  // decodeTextBytes treats as nothing recognised.
  if (!detector) return {};
  if (uchardet_handle_data(detector.get(), bytes.constData(), static_cast<size_t>(bytes.size())) !=
      0)
    return {};
  // The charset is read only after uchardet_data_end has closed the input.
  uchardet_data_end(detector.get());
  return QByteArray(uchardet_get_charset(detector.get()));
}

DecodedText decodeTextBytes(const QByteArray& bytes, bool dropUtf8Mark, bool strictUtf8) {
  // UTF-16 is tried before the NUL test because UTF-16 text of ASCII characters has a zero byte in
  // every other place.
  if (!strictUtf8 && (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")))
    return decodeUtf16(bytes);
  if (bytes.contains('\0')) return binaryFile(QStringLiteral("it contains NUL bytes"));
  const bool marked = bytes.startsWith(kUtf8Mark);
  // With "utf-8-sig" the three mark bytes are skipped before validation; otherwise they stay and
  // decode as U+FEFF. skipped is passed to describe so that reported offsets count from the start
  // of the file.
  const qsizetype skipped = marked && dropUtf8Mark ? kUtf8Mark.size() : 0;
  Utf8Error bad;
  if (validateUtf8(bytes.constData() + skipped, static_cast<std::size_t>(bytes.size() - skipped),
                   &bad))
    return DecodedText{fromValidUtf8(bytes.constData() + skipped, bytes.size() - skipped),
                       QString(), QString()};
  // A mark that says UTF-8 is believed.
  if (marked || strictUtf8) return failed("UnicodeDecodeError: ", bad.describe(skipped));

  // This point is reached only when there is no UTF-8 mark and strictUtf8 is false, so skipped is
  // 0 and the detector sees the whole file.
  const QByteArray charset = detectEncoding(bytes);
  QTextCodec* codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset);
  // A detector answer of UTF-8 is refused as well, since validation has just failed.
  if (!codec || codec->mibEnum() == 106 /* UTF-8 */)
    return failed("UnicodeDecodeError: ",
                  bad.describe(skipped) +
                      QStringLiteral(", and no other text encoding could be recognised"));
  // The converter state counts bytes the codec could not map (invalidChars) and bytes of an
  // unfinished sequence at the end (remainingChars). Either count rejects the guess, so nothing is
  // replaced silently.
  QTextCodec::ConverterState state;
  const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
  if (state.invalidChars > 0 || state.remainingChars > 0)
    return failed("UnicodeDecodeError: ",
                  QStringLiteral("the text is neither UTF-8 (%1) nor %2, the encoding it "
                                 "resembles most")
                      .arg(bad.describe(skipped), displayName(charset)));
  // The legacy text gets the same control-character test as UTF-16 before its encoding name is
  // returned.
  if (mostlyControls(text)) return binaryFile(QStringLiteral("it is full of control characters"));
  return DecodedText{text, displayName(charset), QString()};
}
