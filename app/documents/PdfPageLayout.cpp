#include "documents/PdfPageLayout.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

// A gap wider than this between glyphs or words, in ems, is a blank.
constexpr double kBlankEm = 0.12;
// A page is in columns when at least one in this many rows of either side fills most of its
// column's width (lines of text do, save the last of a paragraph; table cells do not).
constexpr int kFullShare = 3;
// Words set further over each other than this, in ems, are separate words.
constexpr double kOverlapEm = 0.5;
// Wider gaps than this cut a line into pieces, which may belong to different columns.
constexpr double kPieceGapEm = 0.8;
// Pages with more pieces than this keep the extractor's order (the column search is linear
// in the pieces for each place tried, the column order quadratic at worst).
constexpr size_t kMaxPiecesForColumns = 5000;

double emOf(const PageWord& word) {
  return word.fontSize > 0 ? word.fontSize : std::max(1.0, word.box.height());
}

// `box` turned by `rotation` quarter turns back, so that text that ran in that direction runs
// left to right (only relative positions matter, so no page size is needed).
PageBox turned(const PageBox& b, int rotation) {
  switch (rotation & 3) {
    case 1:  // top to bottom: x follows y, lines go leftwards
      return {b.y0, -b.x1, b.y1, -b.x0};
    case 2:  // upside down
      return {-b.x1, -b.y1, -b.x0, -b.y0};
    case 3:  // bottom to top
      return {-b.y1, b.x0, -b.y0, b.x1};
    default:
      return b;
  }
}

// The rotation of most of the page's characters.
int mainRotation(const std::vector<PageWord>& words) {
  std::array<long long, 4> chars{};
  for (const PageWord& word : words) chars[word.rotation & 3] += word.text.size();
  return static_cast<int>(std::max_element(chars.begin(), chars.end()) - chars.begin());
}

// The word's text with a blank wherever its glyphs leave a gap (the extractor may have
// merged words set with even spacing, as in monospaced code).
QString spacedText(const PageWord& word) {
  if (word.glyphs.size() < 2 || word.glyphs.size() != static_cast<size_t>(word.text.size()))
    return word.text;
  const double blank = kBlankEm * emOf(word);
  QString text;
  text.reserve(word.text.size() + 4);
  for (int i = 0; i < word.text.size(); ++i) {
    if (i > 0 && word.glyphs[i].x0 - word.glyphs[i - 1].x1 > blank &&
        !text.endsWith(QLatin1Char(' ')) && word.text[i] != QLatin1Char(' '))
      text += QLatin1Char(' ');
    text += word.text[i];
  }
  return text;
}

// Words of one line that lie close together, in the extractor's order.
struct Piece {
  std::vector<int> words;
  PageBox box;
  double em = 1;
};

PageBox unite(const PageBox& a, const PageBox& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Piece pieceOf(const std::vector<int>& indices, const std::vector<PageWord>& words) {
  Piece piece{indices, words[indices.front()].box, emOf(words[indices.front()])};
  for (int i : indices) {
    piece.box = unite(piece.box, words[i].box);
    piece.em = std::max(piece.em, emOf(words[i]));
  }
  return piece;
}

// Whether `next` continues the line of `last`: its middle lies within the height of `last`
// and it does not start to the left of it.
bool onSameLine(const PageBox& last, const PageBox& next) {
  const double middle = next.middleY();
  return next.x0 >= last.x0 && middle >= last.y0 && middle <= last.y1;
}

// A blank between two words of a line: where the extractor saw one, where the page shows a
// gap, and where one is set far over the other (not a kerned logo such as LaTeX's: those
// words are one word).
bool needsBlank(const PageBox& last, bool spaceAfter, const PageBox& next, double em) {
  const double gap = next.x0 - last.x1;
  return spaceAfter || gap > kBlankEm * em || gap < -kOverlapEm * em;
}

std::vector<Piece> piecesOf(const std::vector<PageWord>& words) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < words.size(); ++i) {
    const PageWord& word = words[i];
    if (i > 0) {
      const PageWord& last = words[i - 1];
      if (onSameLine(last.box, word.box) &&
          word.box.x0 - last.box.x1 <= kPieceGapEm * emOf(word)) {
        Piece& piece = pieces.back();
        piece.words.push_back(static_cast<int>(i));
        piece.box = unite(piece.box, word.box);
        piece.em = std::max(piece.em, emOf(word));
        continue;
      }
    }
    pieces.push_back(pieceOf({static_cast<int>(i)}, words));
  }
  return pieces;
}

// The words of a piece joined by blanks where the extractor saw one or the page shows a gap.
QString textOf(const Piece& piece, const std::vector<PageWord>& words) {
  QString text;
  for (size_t k = 0; k < piece.words.size(); ++k) {
    const PageWord& word = words[piece.words[k]];
    if (k > 0) {
      const PageWord& last = words[piece.words[k - 1]];
      if (needsBlank(last.box, last.spaceAfter, word.box, emOf(word))) text += QLatin1Char(' ');
    }
    text += spacedText(word);
  }
  return text;
}

// Whether at least one in kFullShare rows of `boxes` (one side of a page; boxes whose middle
// lies within the height of a row's first box make one row) is `width` wide or wider.
bool fillsColumn(std::vector<PageBox> boxes, double width) {
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const PageBox& a, const PageBox& b) { return a.middleY() < b.middleY(); });
  int rows = 0, full = 0;
  for (size_t start = 0; start < boxes.size();) {
    PageBox row = boxes[start];
    size_t end = start + 1;
    for (; end < boxes.size() && boxes[end].middleY() <= boxes[start].y1; ++end)
      row = unite(row, boxes[end]);
    ++rows;
    if (row.width() >= width) ++full;
    start = end;
  }
  return full * kFullShare >= rows;
}

struct Gutter {
  double x = 0;           // the middle of the free space between the columns
  double rightStart = 0;  // where the right column's lines start
};

// The gutter of a page set in two columns: a place in the middle half of the text's width
// that at most a tenth of the pieces (or one) cross, with at least a fifth of them (and four)
// on either side; within the widest run of such places that fewest pieces cross, the middle of
// the space between the columns. Enough pieces on either side must fill most of their
// column's width (kFullShare).
bool findGutter(const std::vector<Piece>& pieces, Gutter& gutter) {
  const int n = static_cast<int>(pieces.size());
  if (n < 8 || pieces.size() > kMaxPiecesForColumns) return false;
  double minX = pieces[0].box.x0, maxX = pieces[0].box.x1;
  for (const Piece& piece : pieces) {
    minX = std::min(minX, piece.box.x0);
    maxX = std::max(maxX, piece.box.x1);
  }
  const double width = maxX - minX;
  if (!(width > 0)) return false;
  constexpr int kSteps = 200;
  std::vector<int> crossing(kSteps + 1, INT_MAX);
  for (int k = kSteps / 4; k <= 3 * kSteps / 4; ++k) {
    const double x = minX + width * k / kSteps;
    int left = 0, right = 0, across = 0;
    for (const Piece& piece : pieces) {
      if (piece.box.x1 <= x)
        ++left;
      else if (piece.box.x0 >= x)
        ++right;
      else
        ++across;
    }
    if (left >= 4 && right >= 4 && left * 5 >= n && right * 5 >= n && across <= std::max(1, n / 10))
      crossing[k] = across;
  }
  const int fewest = *std::min_element(crossing.begin(), crossing.end());
  if (fewest == INT_MAX) return false;
  int bestStart = -1, bestLength = 0;
  for (int k = 0; k <= kSteps;) {
    if (crossing[k] != fewest) {
      ++k;
      continue;
    }
    int end = k;
    while (end <= kSteps && crossing[end] == fewest) ++end;
    if (end - k > bestLength) {
      bestStart = k;
      bestLength = end - k;
    }
    k = end;
  }
  // Within that run, the middle of the free space between the columns' edges.
  const double from = minX + width * bestStart / kSteps;
  const double to = minX + width * (bestStart + bestLength - 1) / kSteps;
  double leftEdge = from, rightEdge = to;
  for (const Piece& piece : pieces) {
    if (piece.box.x1 <= to) leftEdge = std::max(leftEdge, piece.box.x1);
    if (piece.box.x0 >= from) rightEdge = std::min(rightEdge, piece.box.x0);
  }
  gutter.x = leftEdge <= rightEdge ? (leftEdge + rightEdge) / 2 : (from + to) / 2;
  gutter.rightStart = std::max(gutter.x, rightEdge);
  // Columns of text fill their width, line after line; the cells of a table or a list of
  // options mostly do not, and the extractor's order serves them better.
  std::vector<PageBox> left, right;
  std::vector<double> starts, ends;  // of the left column's pieces, of the right one's
  for (const Piece& piece : pieces) {
    if (piece.box.x1 <= gutter.x) {
      left.push_back(piece.box);
      starts.push_back(piece.box.x0);
    } else if (piece.box.x0 >= gutter.x) {
      right.push_back(piece.box);
      ends.push_back(piece.box.x1);
    }
  }
  // The columns' outer edges, where nine in ten of their pieces start or end within them (a
  // stray line beyond the margin does not move them).
  if (starts.empty() || ends.empty()) return false;
  std::sort(starts.begin(), starts.end());
  std::sort(ends.begin(), ends.end());
  const double leftStart = starts[starts.size() / 10];
  const double rightEnd = ends[ends.size() - 1 - ends.size() / 10];
  return fillsColumn(left, 0.7 * (gutter.x - leftStart)) &&
         fillsColumn(right, 0.7 * (rightEnd - gutter.x));
}

double verticalOverlap(const PageBox& a, const PageBox& b) {
  return std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
}

// Top to bottom; pieces on one row (the middle of one within the height of the first) left
// to right.
void sortRows(std::vector<Piece>& pieces) {
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    return a.box.middleY() < b.box.middleY();
  });
  for (size_t start = 0; start < pieces.size();) {
    size_t end = start + 1;
    while (end < pieces.size() && pieces[end].box.middleY() <= pieces[start].box.y1) ++end;
    std::stable_sort(pieces.begin() + start, pieces.begin() + end,
                     [](const Piece& a, const Piece& b) { return a.box.x0 < b.box.x0; });
    start = end;
  }
}

// Whether the extractor's order goes back and forth between the columns more often than
// reading them one after the other, band by band, would (its order is kept otherwise).
bool mixesColumns(const std::vector<Piece>& pieces, const Gutter& gutter) {
  int switches = 0, wide = 0, last = 0;  // last side seen: -1 left, 1 right
  for (const Piece& piece : pieces) {
    const int side = piece.box.x1 <= gutter.x ? -1 : piece.box.x0 >= gutter.x ? 1 : 0;
    if (side == 0) {
      ++wide;
      continue;
    }
    if (last != 0 && side != last) ++switches;
    last = side;
  }
  return switches > 2 + 2 * wide;
}

// Whether the right column runs on just above and just below `box` (within about a line),
// as it does beside a line of the left column and not beside a title across the page.
bool rightColumnFlowsPast(const PageBox& box, const std::vector<Piece>& pieces,
                          const std::vector<int>& right) {
  const double reach = 1.6 * box.height();
  bool above = false, below = false;
  for (int j : right) {
    const double middle = pieces[j].box.middleY();
    above = above || (middle < box.y0 && middle > box.y0 - reach);
    below = below || (middle > box.y1 && middle < box.y1 + reach);
  }
  return above && below;
}

// The pieces of a two-column page in reading order. A piece across the gutter goes to the left
// column, where it starts, when the right column has a line beside it; when the right column
// runs on past it, it is cut at the gutter (the extractor merged the lines of both columns);
// otherwise it spans the page. Cut, its words that start before the right column's lines go
// to the left column.
std::vector<Piece> columnOrder(std::vector<Piece> pieces, const std::vector<PageWord>& words,
                               const Gutter& gutter) {
  enum Side { Left, Right, Wide };
  auto sideOf = [&](const PageBox& box) {
    return box.x1 <= gutter.x ? Left : box.x0 >= gutter.x ? Right : Wide;
  };
  std::vector<int> right;
  for (size_t i = 0; i < pieces.size(); ++i)
    if (sideOf(pieces[i].box) == Right) right.push_back(static_cast<int>(i));

  std::vector<Piece> left, rightPieces, wide;
  for (Piece& piece : pieces) {
    const Side side = sideOf(piece.box);
    if (side != Wide) {
      (side == Left ? left : rightPieces).push_back(std::move(piece));
      continue;
    }
    bool beside = false;
    for (int j : right) {
      const double overlap = verticalOverlap(piece.box, pieces[j].box);
      if (overlap > 0.3 * std::min(piece.box.height(), pieces[j].box.height())) beside = true;
    }
    if (beside) {
      left.push_back(std::move(piece));
    } else if (rightColumnFlowsPast(piece.box, pieces, right)) {
      std::vector<int> leftWords, rightWords;
      for (int w : piece.words)
        (words[w].box.x0 < gutter.rightStart ? leftWords : rightWords).push_back(w);
      if (!leftWords.empty()) left.push_back(pieceOf(leftWords, words));
      if (!rightWords.empty()) rightPieces.push_back(pieceOf(rightWords, words));
    } else {
      wide.push_back(std::move(piece));
    }
  }
  // The pieces across the page divide it into bands, each read column by column.
  sortRows(wide);
  const size_t bands = wide.size() + 1;
  std::vector<std::vector<Piece>> leftBands(bands), rightBands(bands);
  auto bandOf = [&](const Piece& piece) {
    size_t band = 0;
    while (band < wide.size() && wide[band].box.middleY() < piece.box.middleY()) ++band;
    return band;
  };
  for (Piece& piece : left) leftBands[bandOf(piece)].push_back(std::move(piece));
  for (Piece& piece : rightPieces) rightBands[bandOf(piece)].push_back(std::move(piece));
  std::vector<Piece> order;
  order.reserve(pieces.size() + 4);
  for (size_t band = 0; band < bands; ++band) {
    sortRows(leftBands[band]);
    sortRows(rightBands[band]);
    for (Piece& piece : leftBands[band]) order.push_back(std::move(piece));
    for (Piece& piece : rightBands[band]) order.push_back(std::move(piece));
    if (band < wide.size()) order.push_back(std::move(wide[band]));
  }
  return order;
}

}  // namespace

QString layoutPageText(std::vector<PageWord> words) {
  const int rotation = mainRotation(words);
  if (rotation != 0) {
    for (PageWord& word : words) {
      word.box = turned(word.box, rotation);
      for (PageBox& glyph : word.glyphs) glyph = turned(glyph, rotation);
    }
  }
  std::vector<Piece> pieces = piecesOf(words);
  Gutter gutter;
  if (findGutter(pieces, gutter) && mixesColumns(pieces, gutter))
    pieces = columnOrder(std::move(pieces), words, gutter);

  QString text;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& piece = pieces[k];
    if (k > 0) {
      const Piece& last = pieces[k - 1];
      const PageWord& lastWord = words[last.words.back()];
      if (onSameLine(last.box, piece.box)) {
        if (needsBlank(last.box, lastWord.spaceAfter, piece.box, piece.em))
          text += QLatin1Char(' ');
      } else {
        text += QLatin1Char('\n');
        // Back up the page (a new column) or down by more than a line: a new paragraph.
        if (piece.box.y0 < last.box.y0 - last.box.height() ||
            piece.box.y0 > last.box.y1 + last.box.height())
          text += QLatin1Char('\n');
      }
    }
    text += textOf(piece, words);
  }
  return text;
}
