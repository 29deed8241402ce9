// The dialog that lists the labels of a model: a header naming the model and a read-only
// text of label lines.
#pragma once

#include <QDialog>

class QLabel;
class QTextEdit;

class TagSetViewer : public QDialog {
  Q_OBJECT
 public:
  // Created without a parent, with placeholder texts that the caller replaces.
  TagSetViewer();

  QLabel* labelHeader;
  QTextEdit* textEditTagset;
};
