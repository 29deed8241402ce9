/*
 * Learns, applies and serialises suffix rules that split a word into a host and its clitics. A key
 * is the written clitic suffix, a tab, and the written host ending it replaces; its rule gives the
 * host ending to write instead and the clitic words. learn_clitic_rules derives keys from each
 * range and keeps those with enough support against plain words. It then lists as exceptions the
 * plain words the kept rules would still split. CliticRules looks up suffixes longest first, then
 * host endings longest first.
 */
#include "tokenizer/clitic_rules.h"

#include <algorithm>
#include <set>

#include "base/binary_io.h"
#include "base/char_class.h"
#include "base/text_features.h"
#include "base/utf8.h"

namespace parlune::detail {
namespace {

constexpr size_t kEndingChars = 2;     // host characters a rule looks at before its changes
constexpr size_t kMaxEndingChars = 6;  // longest host ending of a rule
constexpr size_t kMaxEntryBytes = 64;
constexpr size_t kMaxClitics = 7;
constexpr size_t kMinTypes = 3;  // written forms that must support a rule

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool ends_with(std::string_view s, std::string_view tail) {
  // Strictly longer, so a suffix always leaves a non-empty host.
  return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool all_letters(std::string_view s) {
  for (size_t i = 0; i < s.size();)
    if (char_class(next_code_point(s, i)) != CharClass::Letter) return false;
  return !s.empty();
}

struct Derived {
  std::string key;
  std::vector<std::string> rule;  // host ending, then the clitics
};

// The rule keys a range supports: its written clitics and host ending, and, where its words
// spell it, one for every host.
void derive(const std::string& written, const std::vector<std::string>& words,
            std::vector<Derived>& out) {
  out.clear();
  if (words.size() < 2 || words.size() > kMaxClitics + 1) return;
  std::string joined, hyphened;
  for (size_t k = 1; k < words.size(); ++k) {
    if (!all_letters(words[k])) return;
    joined += words[k];
    hyphened += "-" + words[k];
  }
  const std::string& suffix = ends_with(written, joined)     ? joined
                              : ends_with(written, hyphened) ? hyphened
                                                             : std::string();
  if (suffix.empty() || suffix.size() > kMaxEntryBytes) return;
  const std::string_view host_w(written.data(), written.size() - suffix.size());
  const std::string& host = words[0];
  // For "diciéndolo" with words "diciendo" "lo", the suffix is "lo" and host_w is "diciéndo". The
  // common prefix ends at byte 4, where "é" and "e" differ, so the key is "lo", a tab, "éndo",
  // with host ending "endo".
  size_t p = 0;
  while (p < host_w.size() && p < host.size() && host_w[p] == host[p]) ++p;
  // The prefix is backed off to a character start on both sides, so two characters sharing a lead
  // byte are not cut inside.
  while (p > 0 && ((p < host_w.size() && is_continuation(host_w[p])) ||
                   (p < host.size() && is_continuation(host[p]))))
    --p;
  // A changed host ending ("diciéndo" -> "diciendo") from where it changes; an unchanged one
  // with two characters of context.
  const bool spelled = p == host_w.size() && p == host.size();
  // For "hacerlo" -> "hacer" "lo", q keeps the last two characters as context, giving the key
  // "lo", a tab, "er" with host ending "er". A q of 0, as for a spelled host of two characters,
  // gives no rule.
  const size_t q = spelled ? p - suffix_bytes(host_w.substr(0, p), kEndingChars) : p;
  if (q == 0 || char_count(host_w.substr(q)) > kMaxEndingChars || host.size() - q > kMaxEntryBytes)
    return;
  std::vector<std::string> rule(words);
  rule[0] = host.substr(q);
  out.push_back({suffix + '\t' + std::string(host_w.substr(q)), rule});
  if (spelled) {
    rule[0].clear();
    // This key with an empty ending lets an unchanged suffix follow any host.
    out.push_back({suffix + '\t', rule});
  }
}

}  // namespace

LearntCliticRules learn_clitic_rules(const std::map<std::string, std::vector<std::string>>& ranges,
                                     const std::unordered_set<std::string>& plain) {
  std::map<std::string, std::map<std::vector<std::string>, size_t>> support;  // key -> types
  std::vector<Derived> derived;
  for (const auto& [written, words] : ranges) {
    derive(written, words, derived);
    // Counts, for each key, how many written forms back each rule; ranges is a map, so each form
    // counts once.
    for (const Derived& d : derived) ++support[d.key][d.rule];
  }
  std::set<std::string> suffixes;
  for (const auto& [key, rules] : support) suffixes.insert(key.substr(0, key.find('\t')));
  // Plain words that a key would split.
  std::map<std::string, size_t> against;
  std::vector<std::string> sorted_plain(plain.begin(), plain.end());
  std::sort(sorted_plain.begin(), sorted_plain.end());
  for (const std::string& w : sorted_plain) {
    for (const std::string& suffix : suffixes) {
      if (!ends_with(w, suffix)) continue;
      const std::string_view host(w.data(), w.size() - suffix.size());
      const size_t chars = char_count(host);
      // Tries endings of 0 to 6 characters, always leaving one host character, as split tries
      // them.
      for (size_t n = 0; n <= kMaxEndingChars && n < chars; ++n) {
        auto it = support.find(suffix + '\t' +
                               std::string(host.substr(host.size() - suffix_bytes(host, n))));
        if (it != support.end()) ++against[it->first];
      }
    }
  }
  LearntCliticRules out;
  for (const auto& [key, rules] : support) {
    size_t types = 0, best = 0;
    const std::vector<std::string>* rule = nullptr;
    for (const auto& [r, n] : rules) {
      types += n;
      // Strictly greater, so a tie keeps the rule that comes first in map order.
      if (n > best) best = n, rule = &r;
    }
    auto it = against.find(key);
    // A key needs 3 or more types and at least twice as many types as the plain words it matches:
    // 5 types survive 2 plain words but not 3.
    if (types >= kMinTypes && types >= 2 * (it == against.end() ? 0 : it->second))
      out.rules[key] = {(*rule)[0], std::vector<std::string>(rule->begin() + 1, rule->end())};
  }
  const CliticRules learnt(out.rules, {});
  std::vector<std::string> words;
  for (const std::string& w : sorted_plain)
    if (!ranges.count(w) && learnt.split(w, words)) out.exceptions.push_back(w);
  return out;
}

CliticRules::CliticRules(const CliticRuleMap& rules, const std::vector<std::string>& exceptions)
    : rules_(rules.begin(), rules.end()), exceptions_(exceptions.begin(), exceptions.end()) {
  std::set<std::string> suffixes;
  for (const auto& [key, rule] : rules) {
    const size_t tab = key.find('\t');
    suffixes.insert(key.substr(0, tab));
    longest_ending_ = std::max(longest_ending_, char_count(std::string_view(key).substr(tab + 1)));
  }
  suffixes_.assign(suffixes.begin(), suffixes.end());
  // Longest suffix first, so a longer clitic chain wins over its own tail.
  std::stable_sort(suffixes_.begin(), suffixes_.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

bool CliticRules::split(std::string_view lower, std::vector<std::string>& words) const {
  if (rules_.empty()) return false;
  std::string key;
  for (const std::string& suffix : suffixes_) {
    if (!ends_with(lower, suffix)) continue;
    const std::string_view host = lower.substr(0, lower.size() - suffix.size());
    const size_t chars = char_count(host);
    if (chars < 2) continue;
    // Tries host endings from the longest possible down to none, always leaving one host
    // character, so a specific ending beats the empty key. The first key found decides, and an
    // exception then ends the search over every suffix.
    for (size_t n = std::min(longest_ending_, chars - 1) + 1; n-- > 0;) {
      const size_t bytes = suffix_bytes(host, n);
      key.assign(suffix);
      key += '\t';
      key.append(host.substr(host.size() - bytes));
      auto it = rules_.find(key);
      if (it == rules_.end()) continue;
      if (exceptions_.count(std::string(lower))) return false;
      words.clear();
      words.push_back(std::string(host.substr(0, host.size() - bytes)) + it->second.host_ending);
      words.insert(words.end(), it->second.clitics.begin(), it->second.clitics.end());
      return true;
    }
  }
  return false;
}

void write_clitic_rules(BinaryWriter& out, const CliticRuleMap& rules,
                        const std::vector<std::string>& exceptions) {
  // The layout read_clitic_rules expects: a count, then each rule's key, host ending and clitics,
  // then the exceptions.
  out.u64(rules.size());
  for (const auto& [key, rule] : rules) {
    out.str(key);
    out.str(rule.host_ending);
    out.strings(rule.clitics);
  }
  out.strings(exceptions);
}

void read_clitic_rules(BinaryReader& in, CliticRuleMap& rules,
                       std::vector<std::string>& exceptions) {
  auto fits = [](const std::string& s) {
    return s.size() <= kMaxEntryBytes && !find_invalid_utf8(s);
  };
  const size_t count = in.count(24);
  for (size_t k = 0; k < count; ++k) {
    std::string key = in.str();
    CliticRule rule;
    rule.host_ending = in.str();
    rule.clitics = in.strings();
    const size_t tab = key.find('\t');
    // A key needs exactly one tab, not in first place, so its suffix is non-empty. A host ending
    // may be empty, and a rule has 1 to 7 non-empty clitics.
    if (tab == std::string::npos || tab == 0 || key.find('\t', tab + 1) != std::string::npos ||
        key.size() > 2 * kMaxEntryBytes || find_invalid_utf8(key) || !fits(rule.host_ending) ||
        rule.clitics.empty() || rule.clitics.size() > kMaxClitics)
      in.fail("a bad clitic rule");
    for (const auto& c : rule.clitics)
      if (c.empty() || !fits(c)) in.fail("a bad clitic rule");
    // rules is added to rather than cleared, and a key already present fails the read.
    if (!rules.emplace(std::move(key), std::move(rule)).second)
      in.fail("a clitic rule listed twice");
  }
  exceptions = in.strings();
  for (const auto& e : exceptions)
    if (e.empty() || !fits(e)) in.fail("a bad clitic rule exception");
}

}  // namespace parlune::detail
