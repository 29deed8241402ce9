// One line of text tagged in bounded pieces, so that memory does not grow with its length.
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "jobs/TokenFormatter.h"
#include "parlune/nlp.h"

// The engine call that tags one piece of text.
using Tokenize = std::function<std::vector<parlune::Token>(std::string_view)>;

// Receives the formatted text of a line piece by piece, with the number of characters of the
// line done so far; returns false to stop.
using PieceSink = std::function<bool(const QString& text, qsizetype done)>;

// Receives the tokens of each piece and the formatted items made of them, their offsets
// counted in the text that the PieceSink gets next (its token separator included).
using PieceTokens = std::function<void(const std::vector<parlune::Token>& tokens,
                                       const std::vector<FormattedItem>& items)>;

// Largest piece of a line tagged in one engine call (bytes of UTF-8).
constexpr std::size_t kPieceBytes = 64 * 1024;

// Tags `line` and formats it with `formatter`. A line of more than `pieceBytes` bytes is cut
// by parlune::first_piece_length (after a sentence end, else after a blank) and every piece is
// tagged on its own; `sink` gets each formatted piece, the token separator before every piece
// but the first, so that the pieces written one after the other give the formatted line. An
// empty line is one (empty) piece. `tokensOf`, when given, gets each piece's tokens just
// before `sink` gets its text. Returns false when `sink` asked to stop.
bool tagLine(QStringView line, const Tokenize& tokenize, const TokenFormatter& formatter,
             const PieceSink& sink, std::size_t pieceBytes = kPieceBytes,
             const PieceTokens& tokensOf = {});
