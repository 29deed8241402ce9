// Reading order and word spacing of one PDF page, from the positions of its words and glyphs.
#pragma once

#include <QString>
#include <vector>

// A rectangle on the page; y grows downwards.
struct PageBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  double middleY() const { return (y0 + y1) / 2; }
};

// A word as the PDF text extractor finds it, in its reading order.
struct PageWord {
  QString text;
  PageBox box;
  std::vector<PageBox> glyphs;  // one per character of `text`, or none
  bool spaceAfter = false;      // the extractor saw a blank after it
  double fontSize = 0;          // 0 when unknown (the box's height stands in)
  int rotation = 0;             // quarter turns clockwise of the text direction, 0 to 3
};

// The text of a page. Pages whose text runs in another direction (rotated pages) are first
// turned so that it runs left to right. Words on one line are joined by a blank where the
// extractor saw one or where the page shows a gap (between words or between the glyphs of
// one word); lines are joined by line feeds, with an empty line where the text jumps to a new
// column or leaves a gap of more than a line. On a page set in two columns whose lines the
// extractor mixed, the lines go in column order, the left column first, also where a line of
// the left column runs across the gutter; lines across the whole width (titles, wide figures)
// divide the columns above them from those below. Other pages keep the extractor's order.
QString layoutPageText(std::vector<PageWord> words);
