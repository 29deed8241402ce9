// Typographic variants of plain characters: curly apostrophes, quotation marks of other
// typographic traditions, dashes and the ellipsis character. Text keeps them as written; the
// tokenizer and the lookups of the models read them like the plain forms a treebank uses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace parlune::detail {

// Byte length of the apostrophe (' ’ ‘ ʼ) that starts at byte i of s, else 0.
size_t apostrophe_at(std::string_view s, size_t i);

// True when s holds an apostrophe other than "'".
bool has_typographic_apostrophe(std::string_view s);

// s with every apostrophe as "'"; `offsets` (when given) receives, for every byte of `out`
// and one past its end, the offset of the same place in s.
void plain_apostrophes(std::string_view s, std::string& out, std::vector<size_t>* offsets = nullptr);

// Byte length in s of `key` at the end of s, compared without ASCII case and with any
// apostrophe of s matching a "'" of `key` (and the same apostrophe); 0 when it does not end s.
size_t match_at_end(std::string_view s, std::string_view key);
// The same at the start of s.
size_t match_at_start(std::string_view s, std::string_view key);

// Forms a model may know for a token written with typographic characters, the plainest
// first: "d’" gives "d'", "„" gives "\"" and the other quotation marks, "—" gives "-", "--"
// and the other dashes, "…" gives "...". Empty for a token without such characters.
void typographic_alternatives(std::string_view form, std::vector<std::string>& out);

}  // namespace parlune::detail
