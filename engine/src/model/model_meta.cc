#include "model/model_meta.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/platform.h"
#include "base/binary_io.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

using Json = nlohmann::ordered_json;

constexpr uint64_t kMaxMetaSize = uint64_t{16} << 20;

std::string meta_path(const std::string& dir) {
  return platform::path_in(dir, "meta.json");
}

}  // namespace

std::string major_minor(const std::string& version) {
  size_t first = version.find('.');
  if (first == std::string::npos || first == 0) return "";
  size_t second = version.find('.', first + 1);
  std::string mm = version.substr(0, second);
  for (char c : mm)
    if ((c < '0' || c > '9') && c != '.') return "";
  if (mm.back() == '.') return "";
  return mm;
}

namespace {

ModelMeta parse_meta(const std::string& text, const std::string& path) {
  auto broken = [&path](const std::string& what) {
    return Error("The model file " + path + " is broken: " + what + ".");
  };
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) throw broken("it is not valid JSON");
  if (!j.is_object()) throw broken("it is not a JSON object");
  auto text_field = [&](const char* key, bool required) -> std::string {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
      if (required) throw broken(std::string("'") + key + "' is missing or not a text");
      return "";
    }
    return it->get<std::string>();
  };
  auto string_list = [&](const Json& v, const std::string& what) {
    if (!v.is_array()) throw broken(what + " is not a list");
    std::vector<std::string> out;
    for (const auto& item : v) {
      if (!item.is_string()) throw broken(what + " holds something other than text");
      out.push_back(item.get<std::string>());
    }
    return out;
  };
  ModelMeta m;
  m.name = text_field("name", true);
  m.lang = text_field("lang", true);
  m.version = text_field("version", true);
  m.description = text_field("description", false);
  m.license = text_field("license", false);
  if (m.name.empty() || m.name.find('-') != std::string::npos)
    throw broken("'name' must be a non-empty name without '-'");
  auto engine = j.find("engine");
  if (engine == j.end() || !engine->is_object() || !engine->contains("version") ||
      !(*engine)["version"].is_string())
    throw broken("'engine' with its 'version' is missing");
  m.engine_version = (*engine)["version"].get<std::string>();
  auto pipeline = j.find("pipeline");
  if (pipeline == j.end()) throw broken("'pipeline' is missing");
  m.pipeline = string_list(*pipeline, "'pipeline'");
  auto labels = j.find("labels");
  if (labels != j.end()) {
    if (!labels->is_object()) throw broken("'labels' is not an object");
    for (auto it = labels->begin(); it != labels->end(); ++it)
      m.labels[it.key()] = string_list(it.value(), "'labels' of " + it.key());
  }
  if (auto s = j.find("sources"); s != j.end()) m.sources_json = s->dump();
  if (auto a = j.find("accuracy"); a != j.end()) m.accuracy_json = a->dump();
  return m;
}

// A JSON text of the model's own making (sources, accuracy) as a value.
Json parse_own_json(const std::string& text, const std::string& path) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) throw Error("Could not write the model file " + path + ": bad JSON.");
  return j;
}

}  // namespace

ModelMeta read_meta(const std::string& dir) {
  const std::string path = meta_path(dir);
  const std::string text = read_model_file(path, kMaxMetaSize);
  try {
    return parse_meta(text, path);
  } catch (const nlohmann::json::exception& e) {
    throw Error("The model file " + path + " is broken: " + e.what() + ".");
  }
}

void write_meta(const std::string& dir, const ModelMeta& m) {
  Json j;
  j["name"] = m.name;
  j["lang"] = m.lang;
  j["version"] = m.version;
  j["description"] = m.description;
  const std::string path = meta_path(dir);
  const std::string mm = major_minor(m.engine_version);
  if (mm.empty() || mm.size() > 12)
    throw Error("Could not write the model file " + path + ": bad engine version '" +
                m.engine_version + "'.");
  const size_t dot = mm.find('.');
  const std::string next_minor =
      mm.substr(0, dot + 1) + std::to_string(std::stoull(mm.substr(dot + 1)) + 1);
  j["engine"] = {{"name", "parlune"},
                 {"version", m.engine_version},
                 {"compatible", ">=" + mm + ".0,<" + next_minor + ".0"}};
  j["pipeline"] = m.pipeline;
  Json labels = Json::object();
  for (const auto& name : m.pipeline) {
    auto it = m.labels.find(name);
    labels[name] = it == m.labels.end() ? std::vector<std::string>{} : it->second;
  }
  j["labels"] = labels;
  j["sources"] = parse_own_json(m.sources_json, path);
  j["license"] = m.license;
  j["accuracy"] = parse_own_json(m.accuracy_json, path);
  std::string text;
  try {
    text = j.dump(2);
  } catch (const nlohmann::json::exception& e) {
    throw Error("Could not write the model file " + path + ": " + e.what() + ".");
  }
  std::ofstream out(platform::utf8_path(path), std::ios::binary | std::ios::trunc);
  out << text << '\n';
  out.close();
  if (!out) throw Error("Could not write the model file " + path + ".");
}

}  // namespace parlune::detail
