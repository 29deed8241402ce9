#include "window/PosHighlighter.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

PosHighlighter::PosHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  for (PosCategory category : posCategories())
    formats_[static_cast<std::size_t>(category)] = formatOf(category);
}

QTextCharFormat PosHighlighter::formatOf(PosCategory category) {
  const PosColours& colours = coloursOf(category);
  QTextCharFormat format;
  if (colours.background.isValid()) format.setBackground(colours.background);
  if (colours.text.isValid()) format.setForeground(colours.text);
  if (colours.italic) format.setFontItalic(true);
  return format;
}

void PosHighlighter::restart() {
  upToDate_ = 0;
  skippedLongLine_ = false;
  refreshedFirst_ = 0;
  refreshedLast_ = -1;
}

void PosHighlighter::setWords(TaggedTextPtr words) {
  words_ = std::move(words);
  restart();
}

void PosHighlighter::setColoured(bool coloured) {
  if (coloured == coloured_) return;
  coloured_ = coloured;
  restart();
}

bool PosHighlighter::done() const { return !document() || upToDate_ >= document()->blockCount(); }

bool PosHighlighter::step(int budgetMs) {
  QElapsedTimer clock;
  clock.start();
  QTextDocument* doc = document();
  if (!doc) return true;
  QTextBlock block = doc->findBlockByNumber(upToDate_);
  while (block.isValid()) {
    if (upToDate_ < refreshedFirst_ || upToDate_ > refreshedLast_) update(block);
    ++upToDate_;
    block = block.next();
    if (clock.elapsed() >= budgetMs) break;
  }
  return done();
}

void PosHighlighter::update(const QTextBlock& block) {
  // A long line without colours stays as it is: formatting it again costs a new layout.
  if (block.length() > kLongestColouredLine && block.layout()->formats().isEmpty()) {
    skippedLongLine_ = true;
    return;
  }
  updating_ = true;
  rehighlightBlock(block);
  updating_ = false;
}

void PosHighlighter::refresh(int first, int last) {
  if (!document()) return;
  // Blocks that step() has passed, or that the last refresh brought up to date, are so.
  first = std::max(first, upToDate_);
  if (first >= refreshedFirst_ && last <= refreshedLast_) return;
  for (QTextBlock block = document()->findBlockByNumber(first);
       block.isValid() && block.blockNumber() <= last; block = block.next())
    update(block);
  refreshedFirst_ = first;
  refreshedLast_ = last;
}

void PosHighlighter::highlightBlock(const QString& text) {
  const QTextBlock block = currentBlock();
  // A block Qt formats as its text changes gets no colours: a new text is coloured by
  // step() and refresh(), in slices, instead of all at once.
  if (!updating_ || !coloured_ || !words_) return;
  if (text.size() > kLongestColouredLine) {
    skippedLongLine_ = true;
    return;
  }
  const qsizetype from = block.position();
  const qsizetype to = from + text.size();
  const std::vector<TaggedItem>& items = words_->items();
  auto item = std::lower_bound(items.begin(), items.end(), from,
                               [](const TaggedItem& i, qsizetype p) { return i.start + i.length <= p; });
  for (; item != items.end() && item->start < to; ++item) {
    const qsizetype start = std::max<qsizetype>(item->start, from);
    const qsizetype end = std::min<qsizetype>(item->start + item->length, to);
    const PosCategory category = words_->words()[item->firstWord].category;
    setFormat(static_cast<int>(start - from), static_cast<int>(end - start),
              formats_[static_cast<std::size_t>(category)]);
  }
}
