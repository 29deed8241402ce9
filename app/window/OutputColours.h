// The output box's colours: a check box and a View menu entry switch them, a legend explains
// them, and a tooltip shows each word's lemma, tags and features. The choice is remembered.
// The box's text is always the job's output as it is, with or without colours.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "analysis/TaggedText.h"

class PosHighlighter;
class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;

class OutputColours : public QObject {
  Q_OBJECT
 public:
  struct Widgets {
    QPlainTextEdit* output;
    QCheckBox* toggle;
    QAction* action;
    QLabel* legend;
  };
  // Reads the remembered choice (off when there is none); a choice the user makes is written.
  OutputColours(const Widgets& widgets, QObject* parent = nullptr);

  // Shows `text` in the output box; `words` (may be null) describe it. Colouring, when on,
  // goes on in slices after this returns.
  void showText(const QString& text, TaggedTextPtr words);
  // Forgets the words of the box (which is being emptied or refilled otherwise).
  void forgetWords();
  // The words of the text the box shows; null when it shows no tagged text.
  TaggedTextPtr words() const { return words_; }

  bool isOn() const { return on_; }
  // True while colours are being put on or taken off.
  bool busy() const;

  // The legend: each category's name in its colours, as rich text.
  static QString legendText();
  // The tooltip of the output item at `position` of the box's text; empty between items.
  QString tooltipAt(qsizetype position) const;

  // The settings key the choice is kept under.
  static QString settingsKey() { return QStringLiteral("view/partOfSpeechColours"); }
  // Milliseconds of colouring in one slice, between which the window handles its events.
  static constexpr int kSliceMs = 25;

 public slots:
  void setOn(bool on);

 signals:
  // Every block of the box shows the current choice.
  void settled();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the choice `on` on the widgets and the box.
  void apply(bool on);
  void schedule();
  void slice();
  // Brings the blocks in view up to date at once.
  void refreshVisible();

  Widgets widgets_;
  PosHighlighter* highlighter_;
  TaggedTextPtr words_;
  QTimer timer_;
  bool on_ = false;
};
