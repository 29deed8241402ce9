#include "morphologizer/feature_table.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/text_features.h"
#include "base/utf8.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

// Features and layered features ("Number[psor]") as FEATS orders them: by name, ignoring
// case.
bool feats_order(const std::string& a, const std::string& b) {
  const std::string la = lower_utf8(a), lb = lower_utf8(b);
  return la != lb ? la < lb : a < b;
}

// Calls f(name, value) for each "Name=Value" part of FEATS text; parts without '=' are
// skipped.
template <typename F>
void for_each_feature(std::string_view feats, F&& f) {
  if (feats == "_") return;
  while (!feats.empty()) {
    const size_t bar = feats.find('|');
    const std::string_view part = feats.substr(0, bar);
    const size_t eq = part.find('=');
    if (eq != std::string_view::npos && eq > 0 && eq + 1 < part.size())
      f(part.substr(0, eq), part.substr(eq + 1));
    if (bar == std::string_view::npos) break;
    feats.remove_prefix(bar + 1);
  }
}

bool is_name(const std::string& s) {
  return !s.empty() && s.find_first_of("|=") == std::string::npos && !find_invalid_utf8(s);
}

}  // namespace

FeatureTable FeatureTable::learn(const std::vector<ConlluSentence>& train) {
  // Per POS: its word count, and per feature the values seen and how many words set it.
  struct PosFeatures {
    uint32_t words = 0;
    std::map<std::string, std::pair<std::set<std::string>, uint32_t>> features;
  };
  std::map<std::string, PosFeatures> by_pos;
  std::set<std::string, decltype(&feats_order)> names(&feats_order);
  std::map<std::string, std::set<std::string>> values;
  for (const ConlluSentence& s : train) {
    for (const ConlluLine& line : s.lines) {
      if (line.kind != ConlluLine::Kind::Word) continue;
      PosFeatures& p = by_pos[line.cols[UPOS]];
      ++p.words;
      for_each_feature(line.cols[FEATS], [&](std::string_view name, std::string_view value) {
        auto& [seen, count] = p.features[std::string(name)];
        seen.insert(std::string(value));
        ++count;
        names.insert(std::string(name));
        values[std::string(name)].insert(std::string(value));
      });
    }
  }
  FeatureTable t;
  for (const auto& [pos, unused] : by_pos) t.pos_.push_back(pos);
  t.features_.assign(names.begin(), names.end());
  for (const std::string& name : t.features_) {
    t.values_.push_back({std::string()});
    for (const std::string& v : values[name]) t.values_.back().push_back(v);
  }
  for (const auto& [pos, p] : by_pos) {
    for (uint32_t f = 0; f < t.features_.size(); ++f) {
      auto it = p.features.find(t.features_[f]);
      if (it == p.features.end()) continue;
      const auto& [seen, count] = it->second;
      t.slot_feature_.push_back(f);
      // "Not set" is a value of the feature for the POS when some of its words lack it.
      if (count < p.words) t.slot_values_.push_back(0);
      const std::vector<std::string>& all = t.values_[f];
      for (const std::string& v : seen)
        t.slot_values_.push_back(static_cast<uint32_t>(
            std::lower_bound(all.begin() + 1, all.end(), v) - all.begin()));
      t.slot_value_ends_.push_back(static_cast<uint32_t>(t.slot_values_.size()));
    }
    t.slot_ends_.push_back(static_cast<uint32_t>(t.slot_feature_.size()));
  }
  t.index(nullptr);
  return t;
}

void FeatureTable::write(BinaryWriter& out) const {
  out.strings(pos_);
  out.strings(features_);
  for (const auto& v : values_) out.strings(v);
  out.u32s(slot_ends_);
  out.u32s(slot_feature_);
  out.u32s(slot_value_ends_);
  out.u32s(slot_values_);
}

FeatureTable FeatureTable::read(BinaryReader& in) {
  FeatureTable t;
  t.pos_ = in.strings();
  t.features_ = in.strings();
  t.values_.resize(t.features_.size());
  for (auto& v : t.values_) v = in.strings();
  t.slot_ends_ = in.u32s();
  t.slot_feature_ = in.u32s();
  t.slot_value_ends_ = in.u32s();
  t.slot_values_ = in.u32s();
  t.index(&in);
  return t;
}

void FeatureTable::index(BinaryReader* in) {
  auto fail = [&](const char* what) {
    if (in) in->fail(what);
    throw Error(std::string("The feature table is malformed: ") + what + ".");
  };
  if (pos_.empty() || pos_.size() != slot_ends_.size()) fail("the POS list does not match");
  if (!std::all_of(pos_.begin(), pos_.end(), is_name) ||
      !std::is_sorted(pos_.begin(), pos_.end()) ||
      std::adjacent_find(pos_.begin(), pos_.end()) != pos_.end())
    fail("the POS list is not a sorted list of names");
  if (!std::all_of(features_.begin(), features_.end(), is_name))
    fail("a feature name is invalid");
  classes_ = static_cast<uint32_t>(pos_.size());
  feature_base_.clear();
  for (const auto& v : values_) {
    if (v.empty() || !v[0].empty() || !std::all_of(v.begin() + 1, v.end(), is_name))
      fail("a feature's values are invalid");
    feature_base_.push_back(classes_);
    if (v.size() > 0xffff - classes_) fail("there are too many feature values");
    classes_ += static_cast<uint32_t>(v.size());
  }
  const size_t slots = slot_feature_.size();
  if (slot_value_ends_.size() != slots) fail("the slot tables do not match");
  uint32_t previous = 0;
  for (uint32_t end : slot_ends_) {
    if (end < previous || end > slots) fail("a POS's slots are out of range");
    previous = end;
  }
  if (previous != slots) fail("the slots do not match the POS list");
  previous = 0;
  for (size_t s = 0; s < slots; ++s) {
    const uint32_t f = slot_feature_[s], end = slot_value_ends_[s];
    if (f >= features_.size()) fail("a slot names a feature out of range");
    if (end <= previous || end > slot_values_.size()) fail("a slot's values are out of range");
    for (uint32_t k = previous; k < end; ++k) {
      if (slot_values_[k] >= values_[f].size() || (k > previous && slot_values_[k] <= slot_values_[k - 1]))
        fail("a slot's values are not in order");
    }
    previous = end;
  }
  if (previous != slot_values_.size()) fail("the slot values do not match");
  for (size_t p = 0; p < pos_.size(); ++p) {
    for (uint32_t s = slot_begin(static_cast<uint32_t>(p)) + 1; s < slot_ends_[p]; ++s)
      if (slot_feature_[s] <= slot_feature_[s - 1]) fail("a POS's slots are not in order");
  }

  slot_classes_.resize(slot_values_.size());
  slots_.clear();
  previous = 0;
  for (size_t s = 0; s < slots; ++s) {
    const uint32_t f = slot_feature_[s];
    for (uint32_t k = previous; k < slot_value_ends_[s]; ++k)
      slot_classes_[k] = feature_base_[f] + slot_values_[k];
    slots_.push_back({f, slot_classes_.data() + previous, slot_classes_.data() + slot_value_ends_[s]});
    previous = slot_value_ends_[s];
  }
  unset_.assign(classes_, 0);
  text_.assign(classes_, std::string());
  for (size_t f = 0; f < features_.size(); ++f) {
    unset_[feature_base_[f]] = 1;
    for (size_t v = 1; v < values_[f].size(); ++v)
      text_[feature_base_[f] + v] = features_[f] + "=" + values_[f][v];
  }
}

uint32_t FeatureTable::find_pos(std::string_view name) const {
  auto it = std::lower_bound(pos_.begin(), pos_.end(), name);
  return it != pos_.end() && *it == name ? static_cast<uint32_t>(it - pos_.begin()) : kNoPos;
}

bool FeatureTable::classes_of(uint32_t pos, std::string_view feats, uint32_t* out) const {
  const Slot* begin = slots_begin(pos);
  const Slot* end = slots_end(pos);
  for (const Slot* s = begin; s < end; ++s) out[s - begin] = *s->first;
  bool known = true;
  std::vector<bool> set(end - begin, false);
  for_each_feature(feats, [&](std::string_view name, std::string_view value) {
    const Slot* s = begin;
    while (s < end && features_[s->feature] != name) ++s;
    if (s == end) {
      known = false;
      return;
    }
    const std::vector<std::string>& names = values_[s->feature];
    const uint32_t* c = s->first;
    while (c < s->last && names[*c - feature_base_[s->feature]] != value) ++c;
    if (c == s->last || set[s - begin]) {
      known = false;
      return;
    }
    out[s - begin] = *c;
    set[s - begin] = true;
  });
  for (const Slot* s = begin; s < end; ++s) {
    // A feature the text leaves out is "not set", where the POS allows that.
    if (!set[s - begin] && !is_unset(*s->first)) known = false;
  }
  return known;
}

void FeatureTable::feats_text(uint32_t pos, const uint32_t* chosen, std::string& out) const {
  out.clear();
  const uint32_t n = slot_ends_[pos] - slot_begin(pos);
  for (uint32_t k = 0; k < n; ++k) {
    if (unset_[chosen[k]]) continue;
    if (!out.empty()) out += '|';
    out += text_[chosen[k]];
  }
}

}  // namespace parlune::detail
