#include "options.h"

namespace parlune::cli {

Options::Options(const std::vector<std::string>& args, const std::set<std::string>& required,
                 const std::set<std::string>& optional) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.compare(0, 2, "--") != 0 || arg.size() == 2)
      throw UsageError("unexpected argument '" + arg + "'");
    std::string name = arg.substr(2), value;
    size_t eq = name.find('=');
    if (eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else {
      if (i + 1 >= args.size()) throw UsageError("option --" + name + " needs a value");
      value = args[++i];
    }
    if (!required.count(name) && !optional.count(name))
      throw UsageError("unknown option --" + name);
    if (values_.count(name)) throw UsageError("option --" + name + " is given twice");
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
