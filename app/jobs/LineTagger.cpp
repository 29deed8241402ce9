#include "jobs/LineTagger.h"

#include <QByteArray>
#include <algorithm>

namespace {

// The number of UTF-16 code units that the first `bytes` bytes of valid UTF-8 decode to.
qsizetype utf16Length(const QByteArray& utf8, std::size_t bytes) {
  qsizetype units = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const auto c = static_cast<unsigned char>(utf8[static_cast<int>(i)]);
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace

bool tagLine(QStringView line, const Tokenize& tokenize, const TokenFormatter& formatter,
             const PieceSink& sink, std::size_t pieceBytes, const PieceTokens& tokensOf) {
  qsizetype from = 0;
  bool written = false;
  do {
    // A window whose UTF-8 is longer than a piece whenever the line goes on beyond it, so that
    // the cut is chosen with the text that follows in view.
    qsizetype end = std::min<qsizetype>(line.size(), from + static_cast<qsizetype>(pieceBytes) + 1);
    if (end < line.size() && line[end - 1].isHighSurrogate()) ++end;
    const QByteArray window = line.mid(from, end - from).toUtf8();
    std::size_t length = parlune::first_piece_length(
        std::string_view(window.constData(), static_cast<std::size_t>(window.size())), pieceBytes);
    if (length == 0) length = static_cast<std::size_t>(window.size());  // never stand still
    const std::vector<parlune::Token> tokens =
        tokenize(std::string_view(window.constData(), length));
    std::vector<FormattedItem> items;
    QString text = formatter.format(tokens, tokensOf ? &items : nullptr);
    if (written && !text.isEmpty()) {
      text.prepend(formatter.tokenSeparator());
      for (FormattedItem& item : items) ++item.start;
    }
    if (tokensOf) tokensOf(tokens, items);
    written = written || !text.isEmpty();
    from += utf16Length(window, length);
    if (!sink(text, from)) return false;
  } while (from < line.size());
  return true;
}
