/*
 * Parses the words after a command name in one pass, sorting them into option values and operands.
 * Each option name is checked against the allowed flags, required and optional names. After the
 * pass, every required option must have appeared. get() is meant for required options, which are
 * known to be present; get_or and has serve the rest.
 */
#include "options.h"

namespace parlune::cli {

Options::Options(const std::vector<std::string>& args, const std::set<std::string>& required,
                 const std::set<std::string>& optional, const std::set<std::string>& flags,
                 bool operands) {
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A bare "--" ends the options only for commands taking operands. Otherwise it falls to the
    // next check and is refused as an unexpected argument.
    if (!options_end && arg == "--" && operands) {
      options_end = true;
      continue;
    }
    // After the end marker every word is an operand, including a second "--".
    if (options_end || arg.compare(0, 2, "--") != 0 || arg.size() == 2) {
      if (!operands) throw UsageError("unexpected argument '" + arg + "'");
      operands_.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2), value;
    const size_t eq = name.find('=');
    if (eq != std::string::npos) name.resize(eq);
    const bool flag = flags.count(name) > 0;
    if (!flag && !required.count(name) && !optional.count(name))
      throw UsageError("unknown option --" + name);
    if (values_.count(name)) throw UsageError("option --" + name + " is given twice");
    if (flag) {
      if (eq != std::string::npos) throw UsageError("option --" + name + " takes no value");
      // Flags are stored with an empty value, only so that has() finds them.
      values_[name];
      continue;
    }
    // eq counts from the start of the name, so 3 + eq skips both dashes and the "=": "--threads=4"
    // gives eq 7 and the value from index 10, "4". Without "=", the next word is taken as the
    // value even when it starts with "--".
    if (eq != std::string::npos)
      value = arg.substr(3 + eq);
    else if (i + 1 < args.size())
      value = args[++i];
    // An empty value, from "--name=" or from an option that is the last word, is refused.
    if (value.empty()) throw UsageError("option --" + name + " needs a value");
    values_[name] = value;
  }
  for (const auto& name : required)
    if (!values_.count(name)) throw UsageError("missing option --" + name);
}

const std::string& Options::get(const std::string& name) const { return values_.at(name); }

std::string Options::get_or(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

}  // namespace parlune::cli
