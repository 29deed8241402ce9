/*
 * Builds a dialog from one TextStatistics: a heading, a form of figures, a scrollable bar chart
 * and a table of the most frequent lemmas of a chosen part of speech. The statistics are kept for
 * the window's life. The lemma table is rebuilt from them each time the part of speech changes,
 * and the copy and save buttons format all of them. Saving gets its path from the function passed
 * in, so the dialog never opens a file chooser itself.
 */
#include "window/StatisticsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include "helpers/OutputSaver.h"
#include "widgets/Dialogs.h"
#include "window/PosBarChart.h"

namespace {

// For example, a share of 0.256 reads "25.6 %".
QString percent(double share) { return QStringLiteral("%1 %").arg(share * 100, 0, 'f', 1); }

}  // namespace

StatisticsWindow::StatisticsWindow(TextStatistics statistics, const QString& source,
                                   const QString& modelName,
                                   std::function<QString(QWidget*)> chooseSavePath, QWidget* parent)
    : QDialog(parent), statistics_(std::move(statistics)), chooseSavePath_(std::move(chooseSavePath)) {
  setObjectName(QStringLiteral("statisticsWindow"));
  setWindowTitle(QStringLiteral("Text Statistics: %1").arg(source));
  auto* layout = new QVBoxLayout(this);
  // The heading tells whether the labels are Universal POS or the model's own tags.
  auto* heading = new QLabel(
      QStringLiteral("%1, tagged with %2; parts of speech: %3")
          .arg(source, modelName,
               statistics_.universalLabels ? QStringLiteral("Universal POS")
                                           : QStringLiteral("the model's tags")),
      this);
  heading->setWordWrap(true);
  layout->addWidget(heading);

  auto* columns = new QHBoxLayout;
  columns->addWidget(figures());
  auto* chartBox = new QGroupBox(QStringLiteral("Parts of speech"), this);
  auto* chartLayout = new QVBoxLayout(chartBox);
  auto* scroll = new QScrollArea(chartBox);
  // The chart is made without a parent; setWidget() hands it to the scroll area.
  scroll->setWidget(new PosBarChart(statistics_.parts));
  // Resizable so the chart fills the area's width and scrolls only when its rows exceed the
  // height.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  chartLayout->addWidget(scroll);
  // The chart gets twice the lemma column's share of spare width.
  columns->addWidget(chartBox, 2);
  columns->addWidget(lemmas(), 1);
  // Stretch 1 gives the columns the dialog's spare height rather than the heading or the buttons.
  layout->addLayout(columns, 1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* copy = buttons->addButton(QStringLiteral("Copy as table"), QDialogButtonBox::ActionRole);
  QPushButton* save = buttons->addButton(QStringLiteral("Save as CSV..."), QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  copy->setObjectName(QStringLiteral("pushButtonCopyTable"));
  save->setObjectName(QStringLiteral("pushButtonSaveCsv"));
  connect(copy, &QPushButton::clicked, this, &StatisticsWindow::copyAsTable);
  connect(save, &QPushButton::clicked, this, &StatisticsWindow::saveAsCsv);
  // The Close button has the reject role, so clicking it ends in rejected, which closes the
  // window.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
  resize(980, 560);
}

QWidget* StatisticsWindow::figures() {
  auto* box = new QGroupBox(QStringLiteral("Figures"), this);
  auto* form = new QFormLayout(box);
  const TextStatistics& s = statistics_;
  // Counts are shown whole and the two ratios with four decimals.
  const std::pair<QString, QString> rows[] = {
      {QStringLiteral("Tokens"), QString::number(s.tokens)},
      {QStringLiteral("Words"), QString::number(s.words)},
      {QStringLiteral("Sentences"), QString::number(s.sentences)},
      {QStringLiteral("Types"), QString::number(s.types)},
      {QStringLiteral("Type/token ratio"), QString::number(s.typeTokenRatio, 'f', 4)},
      {QStringLiteral("Content words"), QString::number(s.contentWords)},
      {QStringLiteral("Lexical density"), QString::number(s.lexicalDensity, 'f', 4)}};
  for (const auto& [name, value] : rows) {
    auto* label = new QLabel(value, box);
    // Each value gets an object name such as "figure Tokens", so it can be found by name.
    label->setObjectName(QStringLiteral("figure ") + name);
    // Selectable, so a value can be copied with the mouse.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(name + QLatin1Char(':'), label);
  }
  box->setToolTip(QStringLiteral(
      "Words: tokens other than punctuation and symbols. Types: different words, compared in "
      "lower case. Lexical density: content words (nouns, proper nouns, verbs, adjectives, "
      "adverbs) per word."));
  return box;
}

QWidget* StatisticsWindow::lemmas() {
  auto* box = new QGroupBox(QStringLiteral("Most frequent lemmas"), this);
  auto* layout = new QVBoxLayout(box);
  partChoice_ = new QComboBox(box);
  partChoice_->setAccessibleName(QStringLiteral("Part of speech"));
  // Each combo box index equals its part's index in parts, which showLemmasOf() relies on.
  for (const PosCount& part : statistics_.parts) partChoice_->addItem(part.label);
  lemmaTable_ = new QTableWidget(0, 3, box);
  lemmaTable_->setHorizontalHeaderLabels(
      {QStringLiteral("Lemma"), QStringLiteral("Count"), QStringLiteral("Share")});
  lemmaTable_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  lemmaTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  lemmaTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  lemmaTable_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  lemmaTable_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  lemmaTable_->setMinimumWidth(300);
  lemmaTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(partChoice_);
  layout->addWidget(lemmaTable_);
  connect(partChoice_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &StatisticsWindow::showLemmasOf);
  // The first addItem() made index 0 current before the connection existed, so the table is filled
  // here.
  showLemmasOf(partChoice_->currentIndex());
  return box;
}

void StatisticsWindow::showLemmasOf(int index) {
  // The table is emptied first, so an index of -1 (no parts) or one out of range leaves it empty.
  lemmaTable_->setRowCount(0);
  if (index < 0 || index >= static_cast<int>(statistics_.parts.size())) return;
  const PosCount& part = statistics_.parts[static_cast<std::size_t>(index)];
  lemmaTable_->setRowCount(static_cast<int>(part.lemmas.size()));
  for (int row = 0; row < lemmaTable_->rowCount(); ++row) {
    const LemmaCount& lemma = part.lemmas[static_cast<std::size_t>(row)];
    // The table takes ownership of every item it is given.
    lemmaTable_->setItem(row, 0, new QTableWidgetItem(lemma.lemma));
    auto* count = new QTableWidgetItem(QString::number(lemma.count));
    count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lemmaTable_->setItem(row, 1, count);
    // The share is within the part. For example, a lemma counted 3 times in a part of 12 shows
    // 25.0 %.
    auto* share = new QTableWidgetItem(percent(double(lemma.count) / part.count));
    share->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lemmaTable_->setItem(row, 2, share);
  }
}

void StatisticsWindow::copyAsTable() {
  // The whole statistics go to the clipboard as tab-separated text, whatever part the table shows.
  QApplication::clipboard()->setText(statisticsTabbed(statistics_));
}

void StatisticsWindow::saveAsCsv() {
  // A null function counts as cancelled, as an empty path does.
  const QString path = chooseSavePath_ ? chooseSavePath_(this) : QString();
  if (path.isEmpty()) return;
  const QString error = output_saver::save(path, statisticsCsv(statistics_));
  // An empty error text means the file was written.
  if (error.isEmpty()) return;
  dialogs::warning(this, QStringLiteral("Warning"),
                   QStringLiteral("The statistics could not be saved to the following file:\n%1"
                                  "\n\nError: %2")
                       .arg(path, error));
}
