/*
 * Connects the output box, its check box, View menu action and legend to a PosHighlighter that
 * colours the box's blocks. Every choice goes through apply(), which sets all the widgets and the
 * highlighter and then calls schedule(). schedule() brings the blocks in view up to date at once.
 * It then starts a zero-interval timer whose slice() runs the highlighter for kSliceMs at a time
 * until all blocks are done, and finally rewrites the legend and emits settled(). Scrolling while
 * slices remain refreshes the newly shown blocks first, and tooltips come from an event filter on
 * the viewport.
 */
#include "window/OutputColours.h"

#include <QAction>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QToolTip>

#include "window/PosHighlighter.h"

OutputColours::OutputColours(const Widgets& widgets, QObject* parent)
    : QObject(parent),
      widgets_(widgets),
      highlighter_(new PosHighlighter(widgets.output->document(), this)) {
  // An interval of 0 fires once the event queue is empty, so the window handles its pending events
  // between slices.
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &OutputColours::slice);
  widgets_.legend->setTextFormat(Qt::RichText);
  widgets_.legend->setWordWrap(true);
  widgets_.legend->setText(legendText());
  widgets_.action->setCheckable(true);
  // Both sources go through setOn(). Its equality check ends the loop that starts when apply()
  // sets the other widget's checked state, which emits toggled again.
  connect(widgets_.toggle, &QCheckBox::toggled, this, &OutputColours::setOn);
  connect(widgets_.action, &QAction::toggled, this, &OutputColours::setOn);
  // Tooltip events go to the viewport rather than the edit, so the filter sits there.
  widgets_.output->viewport()->installEventFilter(this);
  // Scrolled to blocks that the slices have not reached yet: those first.
  connect(widgets_.output->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (busy()) refreshVisible();
  });
  // This calls apply() rather than setOn(). on_ starts false, so setOn(false) would return before
  // the legend was hidden, and the value just read would be written back.
  apply(QSettings().value(settingsKey(), false).toBool());
}

void OutputColours::setOn(bool on) {
  if (on == on_) return;
  apply(on);
  // Only a change made through the widgets is written; the constructor only reads.
  QSettings().setValue(settingsKey(), on);
}

void OutputColours::apply(bool on) {
  on_ = on;
  widgets_.toggle->setChecked(on);
  widgets_.action->setChecked(on);
  widgets_.legend->setVisible(on);
  highlighter_->setColoured(on);
  schedule();
}

void OutputColours::showText(const QString& text, TaggedTextPtr words) {
  // The old words are dropped first, so the highlighter never pairs them with the new text.
  forgetWords();
  widgets_.output->clear();
  widgets_.output->setPlainText(text);
  // The words are the output's only while they cover its text exactly.
  if (words && words->textLength() == widgets_.output->document()->characterCount() - 1) {
    words_ = std::move(words);
    highlighter_->setWords(words_);
    schedule();
  }
}

void OutputColours::forgetWords() {
  if (!words_) return;
  words_.reset();
  highlighter_->setWords(nullptr);
  schedule();
}

bool OutputColours::busy() const { return timer_.isActive(); }

void OutputColours::schedule() {
  // Nothing to do only when every block is current and there are neither words nor colours. After
  // forgetWords() or switching off, restart() makes done() false, so slices run to clear the old
  // formats.
  if (highlighter_->done() && !words_ && !on_) return;
  // The visible blocks are updated first, so what is on screen changes at once; the timer covers
  // the rest.
  refreshVisible();
  timer_.start();
}

void OutputColours::refreshVisible() {
  QPlainTextEdit* output = widgets_.output;
  const QRect view = output->viewport()->rect();
  // The blocks under the viewport's top-left and bottom-right corners bound the range shown.
  highlighter_->refresh(output->cursorForPosition(view.topLeft()).blockNumber(),
                        output->cursorForPosition(view.bottomRight()).blockNumber());
}

void OutputColours::slice() {
  if (highlighter_->step(kSliceMs)) {
    timer_.stop();
    QString legend = legendText();
    // skippedLongLine() is read only here, once step() has passed every block.
    if (highlighter_->skippedLongLine())
      legend += QStringLiteral(
                    "<br>Lines of more than %1 characters are shown without colours; with Line "
                    "endings \"As is\" a long text keeps its lines.")
                    .arg(PosHighlighter::kLongestColouredLine);
    widgets_.legend->setText(legend);
    emit settled();
  }
}

// Each category's name is built as a span; colours that are not valid and a false italic leave
// their property out of the style.
QString OutputColours::legendText() {
  QStringList parts;
  for (PosCategory category : posCategories()) {
    const PosColours& colours = coloursOf(category);
    QString style;
    if (colours.background.isValid())
      style += QStringLiteral("background-color:%1;").arg(colours.background.name());
    if (colours.text.isValid()) style += QStringLiteral("color:%1;").arg(colours.text.name());
    if (colours.italic) style += QStringLiteral("font-style:italic;");
    // The non-breaking spaces let the background show around the name, which is escaped for rich
    // text.
    parts << QStringLiteral("<span style=\"%1\">&nbsp;%2&nbsp;</span>")
                 .arg(style, colours.name.toHtmlEscaped());
  }
  return parts.join(QStringLiteral(" "));
}

QString OutputColours::tooltipAt(qsizetype position) const {
  if (!words_) return QString();
  const TaggedItem* item = words_->itemAt(position);
  if (!item) return QString();
  QStringList parts;
  // An item covers wordCount words from firstWord. Each word gets its form in bold and one line
  // per field.
  for (qint32 w = item->firstWord; w < item->firstWord + item->wordCount; ++w) {
    const TaggedWord& word = words_->words()[static_cast<std::size_t>(w)];
    QString part = QStringLiteral("<b>%1</b>").arg(words_->string(word.form).toHtmlEscaped());
    const std::pair<QString, quint32> fields[] = {{QStringLiteral("Lemma"), word.lemma},
                                                  {QStringLiteral("POS"), word.pos},
                                                  {QStringLiteral("Tag"), word.tag},
                                                  {QStringLiteral("Features"), word.morph}};
    // Fields whose index is 0 are left out.
    for (const auto& [name, index] : fields)
      if (index)
        part += QStringLiteral("<br>%1: %2").arg(name, words_->string(index).toHtmlEscaped());
    parts << part;
  }
  return parts.join(QStringLiteral("<hr>"));
}

bool OutputColours::eventFilter(QObject* watched, QEvent* event) {
  // Other events, and tooltips while colours are off or there are no words, go on to the base
  // class.
  if (event->type() != QEvent::ToolTip || !on_ || !words_) return QObject::eventFilter(watched, event);
  auto* help = static_cast<QHelpEvent*>(event);
  // The cursor position nearest the pointer lies before or after the character under it.
  const int position = widgets_.output->cursorForPosition(help->pos()).position();
  QString tip = tooltipAt(position);
  // Example: with the pointer over a word's last character, the nearest position may be just past
  // the word, between items; the position before it finds the word.
  if (tip.isEmpty() && position > 0) tip = tooltipAt(position - 1);
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), tip, widgets_.output->viewport());
  // Every tooltip event that reaches this point is consumed, whether a tip is shown or hidden.
  return true;
}
