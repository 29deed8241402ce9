#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "model/glossary.h"
#include "parlune/nlp.h"

// explain() looks labels up by binary search: the table must be sorted and free of repeats,
// so that every label in it is found.
TEST(Glossary, TableIsSortedAndEveryLabelIsFound) {
  const auto labels = parlune::detail::glossary_labels();
  ASSERT_FALSE(labels.empty());
  EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
  EXPECT_EQ(std::adjacent_find(labels.begin(), labels.end()), labels.end());
  for (std::string_view label : labels) EXPECT_TRUE(parlune::explain(label).has_value()) << label;
}

TEST(Glossary, ExplainsUniversalAndPennTagsOnly) {
  EXPECT_EQ(parlune::explain("NOUN").value_or(""), "noun");
  EXPECT_EQ(parlune::explain("_SP").value_or(""), "white space");
  EXPECT_FALSE(parlune::explain("noun").has_value());
  EXPECT_FALSE(parlune::explain("").has_value());
}
