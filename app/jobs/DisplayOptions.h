// The display options: which token fields a job writes, in which order.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct DisplayOption {
  QString name;            // item text of the display list, e.g. "word+pos_tag"
  QStringList components;  // component keys: "text", "pos", "tag", "lemma"
};

// The twelve options in list order.
const std::vector<DisplayOption>& displayOptions();
