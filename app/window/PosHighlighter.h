// Colours the words of a tagged text by their coarse part of speech, a few blocks at a time.
// The colours are formats of the blocks' layouts (as a syntax highlighter's are): the
// document's text and its plain-text copy stay as they are.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextDocument>
#include <array>

#include "analysis/TaggedText.h"

class QTextBlock;

class PosHighlighter : public QObject {
  Q_OBJECT
 public:
  explicit PosHighlighter(QTextDocument* document, QObject* parent = nullptr);

  // The words of the document's text (null: none), and whether they are shown in colour.
  // Either change takes effect block by block through step() and refresh().
  void setWords(TaggedTextPtr words);
  void setColoured(bool coloured);
  bool coloured() const { return coloured_; }

  // Brings blocks up to date in document order until `budgetMs` milliseconds have passed;
  // true when every block is.
  bool step(int budgetMs);
  bool done() const;
  // Brings blocks `first` to `last` (block numbers) up to date now, ahead of step().
  void refresh(int first, int last);

  // Lines longer than this many characters stay without colours: Qt lays out a line as a
  // whole, and with colours that takes longer than a window may wait.
  static constexpr int kLongestColouredLine = 50000;
  // True when a line of the text was too long to colour.
  bool skippedLongLine() const { return skippedLongLine_; }

  // The format a category's words get.
  static QTextCharFormat formatOf(PosCategory category);

 private:
  class Batch;
  void restart();
  // Sets the block's formats; true when they changed.
  bool update(const QTextBlock& block);

  QPointer<QTextDocument> document_;
  TaggedTextPtr words_;
  bool coloured_ = false;
  bool skippedLongLine_ = false;
  int upToDate_ = 0;  // step() has brought the blocks before this one up to date
  int refreshedFirst_ = 0, refreshedLast_ = -1;  // the blocks refresh() brought up to date
  std::array<QTextCharFormat, kPosCategoryCount> formats_;
};
