/*
 * Writes the lemmatizer's learnt state to a binary stream and rebuilds it from one, so write and
 * read must keep the same field order: edit scripts, the five lookup tables, stem alternations,
 * compound data, the dev-chosen flags with the front-cut table among them, then an optional
 * classifier. Read checks each field's range as it goes and stops through the reader's fail on the
 * first bad one.
 */
#include "lemmatizer/lemmatizer.h"

#include "base/hashing.h"
#include "base/text_features.h"
#include "base/utf8.h"
#include "lemmatizer/lemma_keys.h"
#include "parlune/nlp.h"

namespace parlune::detail {

void Lemmatizer::write(BinaryWriter& out) const {
  // The count comes first so that read can size scripts_ before reading the scripts.
  out.u64(scripts_.size());
  for (const EditScript& s : scripts_) {
    out.u8(s.lower ? 1 : 0);
    out.u32(s.keep_front);
    out.u32(s.cut_front);
    out.u32(s.strip);
    out.str(s.append);
  }
  exact_.write(out);
  suffix_.write(out);
  prefix_.write(out);
  lemmas_.write(out);
  productive_.write(out);
  out.u64(alternations_.size());
  for (const StemAlternation& a : alternations_) {
    out.str(a.from);
    out.str(a.to);
    out.u32(a.pos);
  }
  out.str(joint_);
  out.u64(first_parts_.size());
  for (const std::string& part : first_parts_) out.str(part);
  first_part_ids_.write(out);
  out.u8(classifier_first_ ? 1 : 0);
  out.u8(other_pos_first_ ? 1 : 0);
  out.u8(coarse_rules_ ? 1 : 0);
  front_cuts_.write(out);
  out.u8(checked_front_cuts_ ? 1 : 0);
  // A presence byte, so an empty classifier writes nothing and read knows whether a classifier
  // payload follows.
  out.u8(classifier_.empty() ? 0 : 1);
  if (!classifier_.empty()) classifier_.write(out);
}

std::unique_ptr<Lemmatizer> Lemmatizer::read(BinaryReader& in) {
  std::unique_ptr<Lemmatizer> lem(new Lemmatizer());
  size_t n = in.count(21);
  lem->scripts_.resize(n);
  for (EditScript& s : lem->scripts_) {
    uint8_t lower = in.u8();
    if (lower > 1) in.fail("an edit script is malformed");
    s.lower = lower == 1;
    s.keep_front = in.u32();
    s.cut_front = in.u32();
    // Front cuts keep at most 2 characters and cut at most 3, the most derive_script tries.
    if (s.keep_front > 2 || s.cut_front > 3) in.fail("an edit script is malformed");
    s.strip = in.u32();
    s.append = in.str();
    if (find_invalid_utf8(s.append)) in.fail("an edit script is not valid UTF-8");
  }
  // Tables whose values are script ids take the number of scripts as their bound, so their ids
  // stay within scripts_.
  uint32_t limit = static_cast<uint32_t>(n);
  lem->exact_ = KeyTable::read(in, limit);
  lem->suffix_ = KeyTable::read(in, limit);
  lem->prefix_ = KeyTable::read(in, limit);
  lem->lemmas_ = KeyTable::read(in, kPosMaskLimit);
  // Its values are word-type counts, not ids, so no bound tighter than kMissing applies.
  lem->productive_ = KeyTable::read(in, KeyTable::kMissing);
  const size_t alternations = in.count(20);
  if (alternations > kMaxAlternations) in.fail("the lemmatizer has too many stem alternations");
  lem->alternations_.resize(alternations);
  for (StemAlternation& a : lem->alternations_) {
    a.from = in.str();
    a.to = in.str();
    a.pos = in.u32();
    if (a.from.size() > 8 || a.to.size() > 8 || a.from == a.to || a.pos >= kPosMaskLimit ||
        find_invalid_utf8(a.from) || find_invalid_utf8(a.to))
      in.fail("a stem alternation is malformed");
  }
  lem->joint_ = in.str();
  // An empty mark means the lemmas have no compound mark.
  if (lem->joint_.size() > 1) in.fail("the compound mark is malformed");
  lem->first_parts_.resize(in.count(4));
  for (std::string& part : lem->first_parts_) {
    part = in.str();
    if (find_invalid_utf8(part)) in.fail("a compound part is not valid UTF-8");
  }
  // Values here index first_parts_, so that vector is read first.
  lem->first_part_ids_ = KeyTable::read(in, static_cast<uint32_t>(lem->first_parts_.size()));
  const uint8_t classifier_first = in.u8();
  if (classifier_first > 1) in.fail("the lemmatizer's order of candidates is malformed");
  lem->classifier_first_ = classifier_first == 1;
  const uint8_t other_pos_first = in.u8();
  if (other_pos_first > 1) in.fail("the lemmatizer's order of candidates is malformed");
  lem->other_pos_first_ = other_pos_first == 1;
  const uint8_t coarse_rules = in.u8();
  if (coarse_rules > 1) in.fail("the lemmatizer's choice of rules is malformed");
  lem->coarse_rules_ = coarse_rules == 1;
  // Training stores 1 for every front cut, so 2 bounds the values.
  lem->front_cuts_ = KeyTable::read(in, 2);
  const uint8_t checked_front_cuts = in.u8();
  if (checked_front_cuts > 1) in.fail("the lemmatizer's choice of front cuts is malformed");
  lem->checked_front_cuts_ = checked_front_cuts == 1;
  const uint8_t has_classifier = in.u8();
  if (has_classifier > 1) in.fail("the lemma classifier flag is malformed");
  if (has_classifier) lem->classifier_ = LemmaClassifier::read(in, limit);
  // The identity script ids are not stored; they are found again among the scripts just read.
  lem->find_identity_scripts();
  return lem;
}

}  // namespace parlune::detail
