#include "models/TagSetViewer.h"

#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

TagSetViewer::TagSetViewer()
    : QDialog(nullptr),
      labelHeader(new QLabel(QStringLiteral("My Header"))),
      textEditTagset(new QTextEdit(QStringLiteral("My Content"))) {
  labelHeader->setObjectName(QStringLiteral("labelHeader"));
  labelHeader->setTextFormat(Qt::PlainText);
  textEditTagset->setObjectName(QStringLiteral("textEditTagset"));
  textEditTagset->setReadOnly(true);
  textEditTagset->setAcceptRichText(false);
  textEditTagset->setAccessibleName(QStringLiteral("Tag set"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(labelHeader);
  layout->addWidget(textEditTagset);
  resize(800, 600);
  setWindowFlags(Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}
