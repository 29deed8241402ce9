/*
 * Checks sha256 against fixed digests of the empty input, "abc" and 1000 repeated 'a' bytes, each
 * compared as unpadded URL-safe base64.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/sha256.h"

TEST(Sha256, MatchesKnownDigests) {
  struct Case {
    std::string data;
    const char* base64;
  } cases[] = {
      {"", "47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU"},
      {"abc", "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0"},
      {std::string(1000, 'a'), "Qe3s5C1j6Nm_UVqbppMuHCDLyfWl0TRkWttdsblzfqM"},
  };
  for (const Case& c : cases) {
    const auto d = parlune::detail::sha256(c.data);
    EXPECT_EQ(parlune::detail::base64_urlsafe_nopad(d.data(), d.size()), c.base64) << c.data.size();
  }
}
