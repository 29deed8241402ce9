// Words that end in clitics, split by rules learnt from the range lines of a treebank, also
// where the word itself was never seen: Spanish "dárselo" is "dar" + "se" + "lo", Portuguese
// "situa-se" is "situa" + "se", Polish "zrobiłem" is "zrobił" + "em".
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace parlune::detail {

class BinaryReader;
class BinaryWriter;

struct CliticRule {
  std::string host_ending;           // replaces the written host ending: "dán" -> "dan"
  std::vector<std::string> clitics;  // the words after the host
};
// "<written clitics>\t<written host ending>" (lower-cased) -> the rule: "selo\tár" -> "ar" + "se"
// "lo"; an empty host ending fits every host.
using CliticRuleMap = std::map<std::string, CliticRule>;

struct LearntCliticRules {
  CliticRuleMap rules;
  std::vector<std::string> exceptions;  // seen words the rules would split but the data does not
};

// `ranges`: written forms (lower-cased) of the multiword tokens with their words and type
// counts; `plain`: the lower-cased word forms seen outside ranges. Deterministic.
LearntCliticRules learn_clitic_rules(const std::map<std::string, std::vector<std::string>>& ranges,
                                     const std::unordered_set<std::string>& plain);

class CliticRules {
 public:
  CliticRules() = default;
  CliticRules(const CliticRuleMap& rules, const std::vector<std::string>& exceptions);

  bool empty() const { return rules_.empty(); }
  // The words of `lower` (a lower-cased word) by the first rule that fits, else false.
  bool split(std::string_view lower, std::vector<std::string>& words) const;

 private:
  std::unordered_map<std::string, CliticRule> rules_;
  std::unordered_set<std::string> exceptions_;
  std::vector<std::string> suffixes_;  // written clitics of the rules, longest first
  size_t longest_ending_ = 0;          // in characters
};

void write_clitic_rules(BinaryWriter& out, const CliticRuleMap& rules,
                        const std::vector<std::string>& exceptions);
// Throws Error (via `in`) on a malformed or oversized entry.
void read_clitic_rules(BinaryReader& in, CliticRuleMap& rules,
                       std::vector<std::string>& exceptions);

}  // namespace parlune::detail
