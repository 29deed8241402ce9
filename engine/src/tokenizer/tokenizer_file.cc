/*
 * Writes the tokenizer's rules as one binary payload and reads them back. write() emits each
 * TokenizerRules table and flag in a fixed order, and read() takes them in exactly that order, so
 * a field added to one must go at the same place in the other. read() checks every entry as it
 * goes, stops at the first bad one through in.fail, and builds a Tokenizer from the rules.
 */
#include <memory>

#include "base/binary_io.h"
#include "base/utf8.h"
#include "tokenizer/tokenizer.h"

namespace parlune::detail {

// A map goes out as its entry count followed by its key/value pairs; special_cases is a std::map,
// so its entries always come out in key order.
void Tokenizer::write(BinaryWriter& out) const {
  out.strings(rules_.abbreviations);
  out.strings(rules_.hyphen_prefixes);
  out.strings(rules_.hyphen_suffixes);
  out.strings(rules_.unit_suffixes);
  out.strings(rules_.symbol_tokens);
  out.strings(rules_.clitics);
  out.strings(rules_.prefix_clitics);
  out.strings(rules_.assimilating_prefixes);
  out.strings(rules_.domains);
  out.u64(rules_.special_cases.size());
  for (const auto& [chunk, pieces] : rules_.special_cases) {
    out.str(chunk);
    out.u32s(pieces);
  }
  out.u64(rules_.multiword_tokens.size());
  for (const auto& [written, words] : rules_.multiword_tokens) {
    out.str(written);
    out.strings(words);
  }
  out.strings(rules_.multiword_clitics);
  out.u32(rules_.joining_hyphens);
  // Each rule map is written together with its exception list, and each boolean flag as one byte,
  // 1 or 0.
  write_clitic_rules(out, rules_.clitic_rules, rules_.clitic_exceptions);
  write_clitic_rules(out, rules_.token_rules, rules_.token_rule_exceptions);
  out.u8(rules_.joining_underscores ? 1 : 0);
  out.u8(rules_.character_references ? 1 : 0);
  out.u8(rules_.split_punctuation_runs ? 1 : 0);
  out.u8(rules_.final_apostrophes ? 1 : 0);
  out.u8(rules_.final_hyphens ? 1 : 0);
  out.u8(rules_.initial_hyphens ? 1 : 0);
  out.u8(rules_.joining_digit_dashes ? 1 : 0);
  rules_.syllable_words.write(out);
  rules_.multiword_choice.write(out);
  write_clitic_chains(out, rules_.clitic_chains);
}

std::unique_ptr<Tokenizer> Tokenizer::read(BinaryReader& in) {
  TokenizerRules r;
  // Rejects any empty or invalid UTF-8 entry, and names the list it belongs to in the failure
  // message.
  auto checked_strings = [&in](const char* what) {
    std::vector<std::string> v = in.strings();
    for (const auto& s : v)
      if (s.empty() || find_invalid_utf8(s)) in.fail(std::string("a bad entry in its ") + what);
    return v;
  };
  r.abbreviations = checked_strings("abbreviations");
  r.hyphen_prefixes = checked_strings("hyphen prefixes");
  r.hyphen_suffixes = checked_strings("hyphen suffixes");
  r.unit_suffixes = checked_strings("unit suffixes");
  r.symbol_tokens = checked_strings("punctuation tokens");
  r.clitics = checked_strings("clitics");
  r.prefix_clitics = checked_strings("prefix clitics");
  r.assimilating_prefixes = checked_strings("assimilating prefixes");
  r.domains = checked_strings("domains");
  size_t count = in.count(16);
  for (size_t k = 0; k < count; ++k) {
    std::string chunk = in.str();
    std::vector<uint32_t> pieces = in.u32s();
    if (chunk.empty() || find_invalid_utf8(chunk)) in.fail("a bad special case");
    size_t pos = 0;
    // For example, "gonna" (5 bytes) with pieces {3, 2} moves pos 0 → 3 → 5 and passes, while {3,
    // 3} fails because 3 > 5 − 3. Since pos never exceeds chunk.size(), the subtraction cannot
    // wrap around.
    for (uint32_t len : pieces) {
      // Every piece non-empty, on a character boundary, and together the whole chunk.
      if (len == 0 || len > chunk.size() - pos) in.fail("a special case does not add up");
      pos += len;
      // A byte of the form 10xxxxxx continues a UTF-8 character, so a piece boundary there would
      // cut a character in two.
      if (pos < chunk.size() && (static_cast<unsigned char>(chunk[pos]) & 0xC0) == 0x80)
        in.fail("a special case splits a character");
    }
    // This catches pieces that fall short of the chunk, and also an empty piece list.
    if (pos != chunk.size()) in.fail("a special case does not add up");
    r.special_cases.emplace(std::move(chunk), std::move(pieces));
  }
  const size_t entries = in.count(16);
  for (size_t k = 0; k < entries; ++k) {
    std::string written = in.str();
    if (written.empty() || written.size() > kMaxMultiwordBytes || find_invalid_utf8(written))
      in.fail("a bad multiword token");
    std::vector<std::string> words = checked_strings("multiword tokens");
    // A multiword token needs at least two words, and no more than kMaxMultiwordWords.
    if (words.size() < 2 || words.size() > kMaxMultiwordWords)
      in.fail("a multiword token with " + std::to_string(words.size()) + " words");
    for (const auto& w : words)
      if (w.size() > kMaxMultiwordBytes) in.fail("a bad entry in its multiword tokens");
    // emplace returns false in .second when the written form is already a key.
    if (!r.multiword_tokens.emplace(std::move(written), std::move(words)).second)
      in.fail("a multiword token listed twice");
  }
  r.multiword_clitics = checked_strings("multiword clitics");
  for (const auto& c : r.multiword_clitics)
    if (c.size() > kMaxMultiwordBytes) in.fail("a bad entry in its multiword clitics");
  r.joining_hyphens = in.u32();
  // Only the four low bits (letter/digit pairs) have a meaning, so any higher bit is rejected.
  if (r.joining_hyphens & ~TokenizerRules::kAllJoiningHyphens) in.fail("unknown joining hyphens");
  read_clitic_rules(in, r.clitic_rules, r.clitic_exceptions);
  read_clitic_rules(in, r.token_rules, r.token_rule_exceptions);
  const uint8_t underscores = in.u8();
  if (underscores > 1) in.fail("unknown joining underscores");
  r.joining_underscores = underscores == 1;
  const uint8_t references = in.u8();
  if (references > 1) in.fail("unknown character references");
  r.character_references = references == 1;
  // Applies the same one-byte rule as the two flags above, 0 or 1 and nothing else.
  auto flag = [&in](const char* what) {
    const uint8_t v = in.u8();
    if (v > 1) in.fail(std::string("unknown ") + what);
    return v == 1;
  };
  r.split_punctuation_runs = flag("punctuation runs");
  r.final_apostrophes = flag("final apostrophes");
  r.final_hyphens = flag("final hyphens");
  r.initial_hyphens = flag("initial hyphens");
  r.joining_digit_dashes = flag("joining digit dashes");
  r.syllable_words = SyllableWords::read(in);
  r.multiword_choice = MultiwordChoice::read(in);
  // Every form that multiword_choice decides between must be a multiword token, so this check has
  // to run after the multiword tokens have been read.
  for (const auto& form : r.multiword_choice.forms())
    if (!r.multiword_tokens.count(form)) in.fail("an ambiguous form that is no multiword token");
  r.clitic_chains = read_clitic_chains(in);
  return std::make_unique<Tokenizer>(std::move(r));
}

}  // namespace parlune::detail
