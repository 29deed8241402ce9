/*
 * Adapts the engine's natural ordering to Qt strings by passing them on as UTF-8 std::string.
 */
#include "helpers/NaturalSort.h"

#include <string>
#include <vector>

#include "parlune/file_order.h"

// The engine's natural order, which parlune-nlp uses for folders too.

bool naturalLess(const QString& a, const QString& b) {
  return parlune::natural_less(a.toStdString(), b.toStdString());
}

QStringList naturalSorted(QStringList items) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(items.size()));
  for (const QString& item : items) paths.push_back(item.toStdString());
  QStringList sorted;
  sorted.reserve(items.size());
  // natural_order yields indices into `paths`. The original QStrings are picked by those indices,
  // so the result holds exactly the input strings.
  for (size_t i : parlune::natural_order(paths)) sorted << items[static_cast<int>(i)];
  return sorted;
}
