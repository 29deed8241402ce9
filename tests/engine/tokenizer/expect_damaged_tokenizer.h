// Checks that a tokenizer file holding given rules is refused as damaged.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/binary_io.h"
#include "model/components.h"
#include "tokenizer/tokenizer.h"

namespace parlune::test {

// A tokenizer file holding `rules` is refused as damaged.
inline void expect_damaged(const parlune::detail::TokenizerRules& rules) {
  parlune::detail::BinaryWriter w;
  parlune::detail::Tokenizer(rules).write(w);
  try {
    parlune::detail::read_component_image(
        "tokenizer", parlune::detail::component_image("tokenizer", w), "tokenizer.bin");
    ADD_FAILURE() << "no error";
  } catch (const parlune::Error& e) {
    EXPECT_NE(std::string(e.what()).find("tokenizer.bin is damaged"), std::string::npos)
        << e.what();
  }
}

}  // namespace parlune::test
