// Verbs with clitics that treebanks show too rarely to learn as rules, by a short table of
// the language's clitics: Spanish "dámelo" -> "da" "me" "lo", Italian "portarglielo" ->
// "portar" "glie" "lo" and "dammelo" -> "da" "mme" "lo", Portuguese "dá-se-lhe" -> "dá" "se"
// "lhe" and the future or conditional with its clitic inside, "fá-lo-ei" -> "farei" "lo".
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace parlune::detail {

class BinaryReader;
class BinaryWriter;

struct CliticChainRules {
  std::vector<std::string> firsts;  // clitics that begin a chain of two: "me", "se", "glie"
  std::vector<std::string> lasts;   // clitics that end it: "lo", "la", "ne"
  // Endings of a host before a chain: "r" ("portar"), "ndo"; other hosts must be `verbs`.
  std::vector<std::string> host_endings;
  // Verb forms of the treebank (lower-cased, without a written accent) that may be hosts:
  // "da", "diga" ("dígamelo"), but not "co" ("cómelo" is "come" + "lo").
  std::vector<std::string> verbs;
  // Imperatives that double the first consonant of the chain: "da" in "dammelo".
  std::vector<std::string> doubling_hosts;
  // Endings of the future and conditional after a clitic inside the verb: "ei" in "fá-lo-ei".
  std::vector<std::string> inner_endings;
  // The host carries a written accent that its word drops: "dámelo" -> "da".
  bool accented_host = false;
  // Each clitic follows a hyphen ("dá-se-lhe"), also a single one ("dá-me").
  bool hyphens = false;
  // Treebank words, lower-cased, that the chains would split but the treebank keeps whole.
  std::vector<std::string> exceptions;

  bool empty() const { return firsts.empty() && lasts.empty(); }
};

// The table of a language; empty for a language without one.
CliticChainRules common_clitic_chains(std::string_view lang);

class CliticChains {
 public:
  CliticChains() = default;
  explicit CliticChains(const CliticChainRules& rules);

  bool empty() const { return firsts_.empty() && lasts_.empty(); }
  // The words of `lower` (a lower-cased word of letters and hyphens), else false.
  bool split(std::string_view lower, std::vector<std::string>& words) const;
  // The same, without looking at the exceptions (for learning them).
  bool split_any(std::string_view lower, std::vector<std::string>& words) const;

 private:
  bool split_hyphens(std::string_view lower, std::vector<std::string>& words) const;
  bool split_glued(std::string_view lower, std::vector<std::string>& words) const;
  bool is_clitic(std::string_view s) const;
  // The host word of `written` before a chain, or empty when it cannot be one.
  std::string host_of(std::string_view written) const;

  CliticChainRules rules_;
  std::vector<std::string> firsts_, lasts_;  // longest first
  std::unordered_set<std::string> clitics_, exceptions_, verbs_;
};

void write_clitic_chains(BinaryWriter& out, const CliticChainRules& rules);
// Throws Error (via `in`) on a malformed or oversized entry.
CliticChainRules read_clitic_chains(BinaryReader& in);

}  // namespace parlune::detail
