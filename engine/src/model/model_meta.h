// meta.json of a model folder: identity, engine compatibility, components, provenance.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace parlune::detail {

struct ModelMeta {
  std::string name;            // "en_core_web_sm"
  std::string lang;            // "en"
  std::string version;         // "1.1.0"
  std::string engine_version;  // version of the engine that made the model
  std::string description;
  std::string license;
  std::vector<std::string> pipeline;                       // component names, in order
  std::map<std::string, std::vector<std::string>> labels;  // per component
  std::string sources_json = "[]";   // training sources (JSON text, kept as written)
  std::string accuracy_json = "{}";  // accuracy figures (JSON text, kept as written)

  std::string key() const { return name + "-" + version; }
};

// Reads and checks `<dir>/meta.json`; throws Error naming the file when it is missing,
// not JSON, or lacks a field.
ModelMeta read_meta(const std::string& dir);
// Writes `<dir>/meta.json` (members in a fixed order, 2-space indent).
void write_meta(const std::string& dir, const ModelMeta& meta);

// "major.minor" of a version "major.minor.patch"; empty when `version` is not of that form.
std::string major_minor(const std::string& version);

}  // namespace parlune::detail
