// Decoding the bytes of a text file: UTF-8, UTF-16 with a byte-order mark, or a legacy 8-bit
// encoding recognised by uchardet.
#pragma once

#include <QByteArray>
#include <QString>

struct DecodedText {
  QString text;
  QString encoding;  // the legacy encoding assumed ("Windows-1252"); empty otherwise
  QString error;     // "UnicodeDecodeError: ..." or "Error: ..."; empty on success
};

// Decodes a text file's bytes:
// - a UTF-16 byte-order mark (FF FE or FE FF), unless `strictUtf8`: UTF-16 of that byte
//   order, the mark dropped;
// - NUL bytes or many control characters otherwise: a binary file, refused;
// - valid UTF-8: UTF-8, a leading UTF-8 byte-order mark dropped when `dropUtf8Mark`;
// - a UTF-8 byte-order mark followed by invalid UTF-8, or `strictUtf8`: a decoding error;
// - anything else: the encoding uchardet recognises, when Qt has a codec for it and every
//   byte decodes; a decoding error when none is recognised.
// Line ends are left as they are.
DecodedText decodeTextBytes(const QByteArray& bytes, bool dropUtf8Mark, bool strictUtf8 = false);

// The encoding uchardet recognises in `bytes` ("WINDOWS-1252"), or an empty string.
QByteArray detectEncoding(const QByteArray& bytes);
