/*
 * Validates UTF-8 under RFC 3629 before converting it, so a failure names the first bad sequence
 * instead of replacing it. validateUtf8 skips ASCII runs quickly, then checks each multi-byte
 * sequence's lead byte, its narrowed second-byte range and its count of continuation bytes.
 * fromValidUtf8 converts bytes that have passed, and decodeUtf8Strict chains the two.
 */
#include "documents/Utf8Decoder.h"

#include <QTextCodec>
#include <cstdint>
#include <cstring>

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Skips a run of ASCII bytes eight at a time.
std::size_t skipAscii(const unsigned char* s, std::size_t i, std::size_t n) {
  while (i + 8 <= n) {
    std::uint64_t chunk;
    // memcpy reads eight bytes without needing alignment. The mask holds the top bit of each byte,
    // so any byte of 0x80 or more stops the fast loop, and the byte loop below then stops exactly
    // on that byte.
    std::memcpy(&chunk, s + i, 8);
    if (chunk & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < n && s[i] < 0x80) ++i;
  return i;
}

}  // namespace

QString Utf8Error::describe(std::size_t base) const {
  // The reason is a phrase starting with a verb, so the sentence reads, for example, "byte 0xc3 at
  // offset 12 is not followed by a continuation byte".
  return QStringLiteral("the text is not valid UTF-8: byte 0x%1 at offset %2 %3")
      .arg(byte, 2, 16, QLatin1Char('0'))
      .arg(static_cast<qulonglong>(offset + base))
      .arg(QString::fromLatin1(reason));
}

bool validateUtf8(const char* data, std::size_t n, Utf8Error* error) {
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  auto fail = [&](std::size_t at, const char* reason) {
    // Every failure reports the lead byte's offset, even when a later byte of the sequence is the
    // one at fault.
    if (error) *error = Utf8Error{at, s[at], reason};
    return false;
  };
  std::size_t i = 0;
  for (;;) {
    i = skipAscii(s, i, n);
    if (i >= n) return true;
    const unsigned char lead = s[i];
    std::size_t length;
    // Overlong and out-of-range forms all show in the second byte. E0 80 80 would spell U+0000 in
    // three bytes, so after E0 only A0 to BF is allowed; in the same way, after ED the second byte
    // stops at 9F, below D800.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // A byte below 0xC0 is a continuation byte met without a lead, and 0xC0 and 0xC1 could only
    // encode values below U+0080 in two bytes.
    if (lead < 0xC2) {
      return fail(i, lead < 0xC0 ? "is a continuation byte without a lead byte"
                                 : "starts an overlong (non-shortest) form");
    } else if (lead < 0xE0) {
      length = 2;
    } else if (lead < 0xF0) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
      if (lead == 0xED) high = 0x9F;  // UTF-16 surrogates
    } else if (lead < 0xF5) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong below U+10000
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return fail(i, "never occurs in UTF-8");
    }
    if (i + 1 >= n) return fail(i, "starts a sequence that is cut short by the end of the text");
    const unsigned char second = s[i + 1];
    // The continuation test comes before the range test so that the reason tells a missing
    // continuation byte apart from a byte outside the narrowed range.
    if (!isContinuation(second)) return fail(i, "is not followed by a continuation byte");
    if (second < low || second > high) {
      if (lead == 0xED) return fail(i, "starts a UTF-16 surrogate, which UTF-8 does not allow");
      if (lead == 0xF4) return fail(i, "starts a code point above U+10FFFF");
      return fail(i, "starts an overlong (non-shortest) form");
    }
    // Bytes after the second only need to be continuation bytes. For example, E2 82 AC has length
    // 3, its second byte 82 is in range and its third byte AC is a continuation, so i advances by
    // 3.
    for (std::size_t k = 2; k < length; ++k) {
      if (i + k >= n) return fail(i, "starts a sequence that is cut short by the end of the text");
      if (!isContinuation(s[i + k])) return fail(i, "is not followed by enough continuation bytes");
    }
    i += length;
  }
}

QString fromValidUtf8(const char* data, qsizetype size) {
  QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);  // a mark is a character
  return QTextCodec::codecForMib(106 /* UTF-8 */)->toUnicode(data, static_cast<int>(size), &state);
}

bool decodeUtf8Strict(const QByteArray& bytes, QString& text, Utf8Error& error) {
  // Cleared first, so text is empty whenever false is returned.
  text.clear();
  if (!validateUtf8(bytes.constData(), static_cast<std::size_t>(bytes.size()), &error))
    return false;
  text = fromValidUtf8(bytes.constData(), bytes.size());
  return true;
}
