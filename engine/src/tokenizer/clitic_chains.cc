/*
 * Splits a verb written with clitics into its words, using a small per-language table, and reads
 * and writes that table. common_clitic_chains gives the Spanish, Italian or Portuguese rules.
 * CliticChains keeps their clitic lists longest first and puts clitics, exceptions and host verbs
 * in sets. split rejects listed exceptions and then, depending on the hyphens option, either cuts
 * a glued chain of exactly two clitics off the end or cuts the word at its hyphens.
 * write_clitic_chains and read_clitic_chains must keep the same field order.
 */
#include "tokenizer/clitic_chains.h"

#include <algorithm>

#include "base/binary_io.h"
#include "base/text_features.h"
#include "base/utf8.h"

namespace parlune::detail {
namespace {

constexpr size_t kMaxEntryBytes = 64;
constexpr size_t kMaxEntries = 256;        // per list of a table, but the exceptions
constexpr size_t kMaxExceptions = 100'000;
constexpr size_t kMinHostChars = 2;

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Accented vowels of the hosts and their plain letters.
constexpr std::pair<std::string_view, char> kAccented[] = {
    {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ú", 'u'}, {"â", 'a'}, {"ê", 'e'}, {"ô", 'o'}};

// `s` without its one accented vowel; empty when it has none or more than one.
std::string drop_accent(std::string_view s) {
  std::string out;
  int found = 0;
  for (size_t i = 0; i < s.size();) {
    bool plain = true;
    for (const auto& [accented, letter] : kAccented) {
      if (s.compare(i, accented.size(), accented) == 0) {
        out.push_back(letter);
        i += accented.size();
        ++found;
        plain = false;
        break;
      }
    }
    if (plain) out.push_back(s[i++]);
  }
  // Exactly one accent must be found: "dá" gives "da", while "dar" gives an empty string, which
  // host_of takes as no host.
  return found == 1 ? out : std::string();
}

std::vector<std::string> longest_first(std::vector<std::string> v) {
  // Sorted longest first by bytes, stably, so split_glued tries "nos" before "os" and "dánoslo"
  // keeps the host "dá" rather than "dán".
  std::stable_sort(v.begin(), v.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return v;
}

bool listed(const std::vector<std::string>& v, std::string_view s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

CliticChainRules common_clitic_chains(std::string_view lang) {
  CliticChainRules r;
  if (lang == "es") {
    r.firsts = {"me", "te", "se", "nos", "os"};
    r.lasts = {"lo", "la", "los", "las", "le", "les"};
    r.host_endings = {"r", "ndo"};
    r.accented_host = true;
  } else if (lang == "it") {
    r.firsts = {"me", "te", "se", "ce", "ve", "glie"};
    r.lasts = {"lo", "la", "li", "le", "ne"};
    r.host_endings = {"r", "ndo"};
    r.doubling_hosts = {"da", "di", "fa", "sta", "va"};
  } else if (lang == "pt") {
    r.firsts = {"me", "te", "se", "nos", "vos", "lhe", "lhes"};
    r.lasts = {"o", "a", "os", "as", "lo", "la", "los", "las", "no", "na", "nos", "nas",
               "lhe", "lhes", "me", "te", "se"};
    r.inner_endings = {"ei", "ás", "á", "emos", "eis", "ão", "ia", "ias", "íamos", "íeis", "iam"};
    r.hyphens = true;
  }
  // Any other language gets empty rules, from which CliticChains splits nothing.
  return r;
}

CliticChains::CliticChains(const CliticChainRules& rules)
    : rules_(rules),
      firsts_(longest_first(rules.firsts)),
      lasts_(longest_first(rules.lasts)),
      exceptions_(rules.exceptions.begin(), rules.exceptions.end()),
      verbs_(rules.verbs.begin(), rules.verbs.end()) {
  // clitics_ joins both lists, so a lone hyphenated clitic may be any first or last.
  clitics_.insert(rules.firsts.begin(), rules.firsts.end());
  clitics_.insert(rules.lasts.begin(), rules.lasts.end());
}

bool CliticChains::is_clitic(std::string_view s) const { return clitics_.count(std::string(s)); }

bool CliticChains::split(std::string_view lower, std::vector<std::string>& words) const {
  if (empty() || exceptions_.count(std::string(lower))) return false;
  return split_any(lower, words);
}

bool CliticChains::split_any(std::string_view lower, std::vector<std::string>& words) const {
  if (empty()) return false;
  return rules_.hyphens ? split_hyphens(lower, words) : split_glued(lower, words);
}

// A host needs two or more characters. With accented hosts the word must carry exactly one accent,
// which is dropped, and the host then passes only by a host ending or as a listed verb, so "dár"
// gives "dar" by its "r".
std::string CliticChains::host_of(std::string_view written) const {
  if (char_count(written) < kMinHostChars) return {};
  std::string host(written);
  if (rules_.accented_host) {
    host = drop_accent(written);
    if (host.empty()) return {};
  }
  for (const auto& ending : rules_.host_endings)
    if (ends_with(host, ending)) return host;
  return verbs_.count(host) ? host : std::string();
}

// Cuts only chains of two clitics: a last off the end, then a first before it. "portarglielo"
// loses "lo", then "glie", leaving "portar", which ends with "r". A host that fails moves on to
// the next first.
bool CliticChains::split_glued(std::string_view lower, std::vector<std::string>& words) const {
  for (const std::string& last : lasts_) {
    if (!ends_with(lower, last)) continue;
    const std::string_view rest = lower.substr(0, lower.size() - last.size());
    for (const std::string& first : firsts_) {
      if (!ends_with(rest, first)) continue;
      const std::string_view written = rest.substr(0, rest.size() - first.size());
      // An imperative that doubles the clitic's consonant: "dammelo" -> "da" "mme" "lo".
      if (!written.empty() && written.back() == first.front() &&
          listed(rules_.doubling_hosts, written.substr(0, written.size() - 1))) {
        // This case comes before host_of, so its host needs no host ending and need not be a
        // listed verb.
        words = {std::string(written.substr(0, written.size() - 1)),
                 std::string(1, first.front()) + first, last};
        return true;
      }
      std::string host = host_of(written);
      if (host.empty()) continue;
      words = {std::move(host), first, last};
      return true;
    }
  }
  return false;
}

bool CliticChains::split_hyphens(std::string_view lower, std::vector<std::string>& words) const {
  // The word is cut at every hyphen; no hyphen at all, or an empty part from a leading, trailing
  // or doubled hyphen, rejects it.
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    const size_t hyphen = lower.find('-', from);
    parts.push_back(lower.substr(from, hyphen == std::string_view::npos ? hyphen : hyphen - from));
    if (hyphen == std::string_view::npos) break;
    from = hyphen + 1;
  }
  if (parts.size() < 2) return false;
  for (const auto& p : parts)
    if (p.empty()) return false;
  const size_t n = parts.size();
  // The future or conditional with its clitic inside: "fá-lo-ei" -> "farei" "lo".
  if (n == 3 && is_clitic(parts[1]) && listed(rules_.inner_endings, parts[2]) &&
      char_count(parts[0]) >= kMinHostChars) {
    std::string stem(parts[0]);
    // Only the stem's last character is unaccented. A plain one makes drop_accent return empty, so
    // it is kept as written before the "r".
    if (stem.back() != 'r') {
      // "fá" -> "far", "di" -> "dir"
      const size_t last = suffix_bytes(stem, 1);
      std::string tail = stem.substr(stem.size() - last);
      const std::string plain = drop_accent(tail);
      stem = stem.substr(0, stem.size() - last) + (plain.empty() ? tail : plain) + "r";
    }
    words = {stem + std::string(parts[2]), std::string(parts[1])};
    return true;
  }
  // Clitics after the host, one or a chain of two: "dá-me", "apresenta-se-lhe".
  size_t clitics = 0;
  // Two clitics need a first followed by a last; otherwise any one clitic at the end counts.
  if (n >= 3 && listed(rules_.firsts, parts[n - 2]) && listed(rules_.lasts, parts[n - 1]))
    clitics = 2;
  else if (is_clitic(parts[n - 1]))
    clitics = 1;
  if (clitics == 0) return false;
  // host_end is the offset of the hyphen before the clitics, so the host keeps its own hyphens and
  // its accent: "apresenta-se-lhe" gives 9 and the host "apresenta".
  const size_t host_end = parts[n - clitics].data() - lower.data() - 1;
  const std::string_view host = lower.substr(0, host_end);
  // The part before the clitics needs two or more characters, so "a-se" stays whole.
  if (char_count(parts[n - clitics - 1]) < kMinHostChars) return false;
  words.assign(1, std::string(host));
  for (size_t k = n - clitics; k < n; ++k) words.emplace_back(parts[k]);
  return true;
}

// The order here must match read_clitic_chains: five lists, the two option bytes, the exceptions,
// then the verbs.
void write_clitic_chains(BinaryWriter& out, const CliticChainRules& rules) {
  out.strings(rules.firsts);
  out.strings(rules.lasts);
  out.strings(rules.host_endings);
  out.strings(rules.doubling_hosts);
  out.strings(rules.inner_endings);
  out.u8(rules.accented_host ? 1 : 0);
  out.u8(rules.hyphens ? 1 : 0);
  out.strings(rules.exceptions);
  out.strings(rules.verbs);
}

CliticChainRules read_clitic_chains(BinaryReader& in) {
  CliticChainRules r;
  // Each of the five lists holds at most kMaxEntries entries. Each entry must be non-empty, at
  // most kMaxEntryBytes bytes, valid UTF-8 and without a hyphen; a bad one fails the read through
  // in.fail.
  auto list = [&in](const char* what, size_t most) {
    std::vector<std::string> v = in.strings();
    if (v.size() > most) in.fail(std::string("too many clitic chain ") + what);
    for (const auto& s : v)
      if (s.empty() || s.size() > kMaxEntryBytes || find_invalid_utf8(s) ||
          s.find('-') != std::string::npos)
        in.fail(std::string("a bad entry in its clitic chain ") + what);
    return v;
  };
  r.firsts = list("clitics", kMaxEntries);
  r.lasts = list("clitics", kMaxEntries);
  r.host_endings = list("host endings", kMaxEntries);
  r.doubling_hosts = list("hosts", kMaxEntries);
  r.inner_endings = list("endings", kMaxEntries);
  const uint8_t accented = in.u8(), hyphens = in.u8();
  if (accented > 1 || hyphens > 1) in.fail("unknown clitic chain options");
  r.accented_host = accented == 1;
  r.hyphens = hyphens == 1;
  // Exceptions and verbs get the larger cap and may contain hyphens.
  r.exceptions = in.strings();
  if (r.exceptions.size() > kMaxExceptions) in.fail("too many clitic chain exceptions");
  for (const auto& s : r.exceptions)
    if (s.empty() || s.size() > kMaxEntryBytes || find_invalid_utf8(s))
      in.fail("a bad clitic chain exception");
  r.verbs = in.strings();
  if (r.verbs.size() > kMaxExceptions) in.fail("too many clitic chain hosts");
  for (const auto& s : r.verbs)
    if (s.empty() || s.size() > kMaxEntryBytes || find_invalid_utf8(s))
      in.fail("a bad clitic chain host");
  return r;
}

}  // namespace parlune::detail
