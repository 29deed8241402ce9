/*
 * Puts the formats of tagged words' categories on the document's block layouts, leaving the text
 * itself unchanged. step() walks the blocks in order from upToDate_ within a time budget, while
 * refresh() updates a block range at once; step() skips the range refresh() last covered. Both
 * gather the changed blocks in a Batch, whose destructor marks their span dirty once. setWords()
 * and setColoured() restart the walk at block 0.
 */
#include "window/PosHighlighter.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <limits>

// The blocks whose formats changed in one go, handed to the document's layout as one change
// when done: a change of several blocks only marks them for layout when next shown.
class PosHighlighter::Batch {
 public:
  explicit Batch(QTextDocument* document) : document_(document) {}
  // When no block changed, from_ stays above to_ and nothing is marked.
  ~Batch() {
    if (document_ && from_ < to_) document_->markContentsDirty(from_, to_ - from_);
  }
  void changed(const QTextBlock& block) {
    // The span grows to cover every changed block, including unchanged blocks lying between them.
    from_ = std::min(from_, block.position());
    to_ = std::max(to_, block.position() + block.length());
  }

 private:
  QTextDocument* document_;
  int from_ = std::numeric_limits<int>::max();
  int to_ = 0;
};

PosHighlighter::PosHighlighter(QTextDocument* document, QObject* parent)
    : QObject(parent), document_(document) {
  // formats_ is indexed by category value and filled once for every category.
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
  // An empty range (last below first) makes step() skip nothing until the next refresh().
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

bool PosHighlighter::done() const { return !document_ || upToDate_ >= document_->blockCount(); }

bool PosHighlighter::step(int budgetMs) {
  QElapsedTimer clock;
  clock.start();
  if (!document_) return true;
  Batch batch(document_);
  QTextBlock block = document_->findBlockByNumber(upToDate_);
  while (block.isValid()) {
    // Blocks inside the last refreshed range are already current, so they are only counted.
    if ((upToDate_ < refreshedFirst_ || upToDate_ > refreshedLast_) && update(block))
      batch.changed(block);
    ++upToDate_;
    block = block.next();
    // The budget is checked after each block, so every call with blocks left updates at least one.
    if (clock.elapsed() >= budgetMs) break;
  }
  return done();
}

void PosHighlighter::refresh(int first, int last) {
  if (!document_) return;
  // Blocks that step() has passed, or that the last refresh brought up to date, are so.
  first = std::max(first, upToDate_);
  // A range within the last refreshed one needs nothing. For example, after 10 to 40 a call for 12
  // to 30 returns.
  if (first >= refreshedFirst_ && last <= refreshedLast_) return;
  Batch batch(document_);
  for (QTextBlock block = document_->findBlockByNumber(first);
       block.isValid() && block.blockNumber() <= last; block = block.next())
    if (update(block)) batch.changed(block);
  // The new range replaces the old one, so step() updates the blocks of an earlier range again.
  refreshedFirst_ = first;
  refreshedLast_ = last;
}

bool PosHighlighter::update(const QTextBlock& block) {
  QTextLayout* layout = block.layout();
  QVector<QTextLayout::FormatRange> ranges;
  if (coloured_ && words_) {
    // length() counts the block's separator, hence the minus one.
    if (block.length() - 1 > kLongestColouredLine) {
      skippedLongLine_ = true;
    } else {
      const qsizetype from = block.position();
      const qsizetype to = from + block.length() - 1;
      const std::vector<TaggedItem>& items = words_->items();
      // Finds the first item ending after the block's start; this requires the items to be in text
      // order.
      auto item = std::lower_bound(items.begin(), items.end(), from,
                                   [](const TaggedItem& i, qsizetype p) {
                                     return i.start + i.length <= p;
                                   });
      for (; item != items.end() && item->start < to; ++item) {
        // Items crossing the block's edges are cut to it, and their offsets are made relative to
        // the block's start.
        const qsizetype start = std::max<qsizetype>(item->start, from);
        const qsizetype end = std::min<qsizetype>(item->start + item->length, to);
        // An item's first word decides its colour.
        const PosCategory category = words_->words()[item->firstWord].category;
        if (category == PosCategory::FunctionWord) continue;  // the box's own colours
        ranges.push_back({static_cast<int>(start - from), static_cast<int>(end - start),
                          formats_[static_cast<std::size_t>(category)]});
      }
    }
  }
  // Without old or new formats nothing changes and the block stays out of the batch. Otherwise the
  // formats are set, and this also clears them when colours are off or there are no words.
  if (ranges.isEmpty() && layout->formats().isEmpty()) return false;
  layout->setFormats(ranges);
  return true;
}
