// Strict UTF-8 decoding (RFC 3629): nothing is replaced or skipped.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

// Where and why a byte sequence is not valid UTF-8.
struct Utf8Error {
  std::size_t offset = 0;  // offset of the first byte that cannot be decoded
  unsigned char byte = 0;  // that byte
  const char* reason = "";
  // A sentence for the user, e.g. "byte 0xe9 at offset 12 cannot be decoded as UTF-8:
  // it is not followed by a continuation byte". `base` is added to the offset.
  QString describe(std::size_t base = 0) const;
};

// Checks `size` bytes; true when they are valid UTF-8. Rejects stray continuation bytes,
// overlong forms, UTF-16 surrogates, code points above U+10FFFF and sequences cut short.
bool validateUtf8(const char* data, std::size_t size, Utf8Error* error);

// The text of `size` bytes already known to be valid UTF-8, byte-order marks kept as the
// character U+FEFF (QString::fromUtf8 would drop a leading one).
QString fromValidUtf8(const char* data, qsizetype size);

// Decodes `bytes` into `text`. On failure leaves `text` empty and fills `error`.
bool decodeUtf8Strict(const QByteArray& bytes, QString& text, Utf8Error& error);
