// Command-line options of parlune-nlp: "--name value", "--name=value", flags ("--name") and,
// for some commands, operands (anything else; all that follows "--").
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace parlune::cli {

// A mistake in the command line (exit code 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Options {
 public:
  // Parses `args` (after the command name); every option must be in `required`, `optional`
  // or `flags`; operands are taken only when `operands` is set.
  Options(const std::vector<std::string>& args, const std::set<std::string>& required,
          const std::set<std::string>& optional = {}, const std::set<std::string>& flags = {},
          bool operands = false);

  const std::string& get(const std::string& name) const;  // a required option
  std::string get_or(const std::string& name, const std::string& fallback) const;
  bool has(const std::string& name) const { return values_.count(name) > 0; }
  const std::vector<std::string>& operands() const { return operands_; }

 private:
  std::map<std::string, std::string> values_;  // flags hold ""
  std::vector<std::string> operands_;
};

}  // namespace parlune::cli
