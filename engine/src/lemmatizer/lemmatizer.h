// The "lemmatizer" component.
#pragma once

#include <array>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/component.h"
#include "base/conllu.h"
#include "base/key_table.h"
#include "base/lexicon.h"
#include "lemmatizer/lemma_classifier.h"
#include "lemmatizer/lemma_rules.h"

namespace parlune::detail {

// A candidate lemma of an unseen word and the id of the script that counts for its
// productivity.
struct Candidate {
  std::string lemma;
  uint32_t script;
};

// A change inside the stem between a form and its lemma ("ü" in the form, "u" in the lemma)
// and the mask of the POS whose words have it.
struct StemAlternation {
  std::string from, to;
  uint32_t pos = 0;
};

// The keys a word's lemma is looked up under, finest first (see lemmatizer.cc): known
// forms under all `count` of them, the rules for unseen words under the first `rules`.
struct TagKeys {
  std::array<uint64_t, 5> keys{};
  size_t count = 0, rules = 0;
};

class Lemmatizer final : public Component {
 public:
  static constexpr const char* kName = "lemmatizer";
  static constexpr size_t kMaxAffix = 8;  // characters of the suffixes and prefixes looked at

  // Learns from the training sentences and, when given, an outside lexicon's lemmas (kept
  // where the learnt suffix rules would miss them, e.g. "geese" -> "goose"); `dev` serves
  // model selection only. Lemmas that fail plausible_lemma are never learnt. Deterministic.
  // Progress lines go to `log`.
  static std::unique_ptr<Lemmatizer> train(const std::vector<ConlluSentence>& train,
                                           const std::vector<ConlluSentence>& dev,
                                           const Lexicon& lexicon, std::ostream& log);
  static std::unique_ptr<Lemmatizer> train(const std::vector<ConlluSentence>& train,
                                           const std::vector<ConlluSentence>& dev,
                                           std::ostream& log) {
    return Lemmatizer::train(train, dev, Lexicon(), log);
  }
  // Reads the payload written by write(); throws Error (via `in`) when it is malformed.
  static std::unique_ptr<Lemmatizer> read(BinaryReader& in);
  void write(BinaryWriter& out) const override;

  std::string_view name() const override { return kName; }
  const std::vector<std::string>& labels() const override;
  void process(Doc& doc) const override;

 private:
  Lemmatizer() = default;
  static TagKeys keys(const std::string& tag, const std::string& pos, const std::string& feats);
  // The lemma of `form` given its coarse POS and its keys.
  void lemmatize(std::string_view form, std::string_view pos, const TagKeys& keys,
                 std::string& lower, std::string& out) const;
  // The script of a known form under the finest of `keys` that has it, or KeyTable::kMissing.
  uint32_t find_known(std::string_view form, std::string_view lower, const TagKeys& keys) const;
  // The lemma of an unseen compound whose last part is a known form and whose first part a
  // known first part or lemma ("peltikaton" -> "pelti#katto"); false when there is none.
  bool lemmatize_compound(std::string_view form, std::string_view lower, std::string_view pos,
                          const TagKeys& keys, std::string& out) const;
  // The lemma of an unseen word with a hyphen: the part before it as written, then the lemma
  // of the known form after it, or else the lemma of the whole as an unseen word with the
  // part before the hyphen as written ("ATB-jobs" -> "ATB-job"); false without a hyphen.
  bool lemmatize_hyphenated(std::string_view form, std::string_view lower, std::string_view pos,
                            const TagKeys& keys, std::string& out) const;
  // The marked form of a compound's beginning `head` (lower-cased): a first part of the
  // compound lemmas, or where `lemma_too` a known lemma; false when it is neither.
  bool compound_head(std::string_view head, bool lemma_too, std::string& start) const;
  // `head` as a first part followed by a first part or known lemma ("maajoukkue" ->
  // "maa#joukkue"); false when it does not split so.
  bool split_compound_head(std::string_view head, std::string& start) const;
  // The lemma of an unseen word: a known form after a learnt front cut, else the best of the
  // candidates of the suffix and prefix rules and the classifier (see lemmatize_unseen).
  void lemmatize_unseen(std::string_view form, std::string_view lower, std::string_view pos,
                        const TagKeys& keys, std::string& out) const;
  // The lemma of the known form left by the front cut of the prefix rules ("nenapsal" ->
  // "napsal" -> "napsat"); false without such a cut or form.
  bool lemmatize_after_front_cut(std::string_view lower, const TagKeys& keys,
                                 std::string& out) const;
  // The candidates for an unseen word: the scripts of its suffix rules, longest suffix first
  // (with the front cut of its prefix rule), then the classifier's, best first. Scripts that
  // would replace the whole word are left out: those apply to their own forms only. Returns
  // the index of the classifier's best (the first rule's without a classifier).
  size_t unseen_candidates(std::string_view form, std::string_view lower, std::string_view pos,
                           const TagKeys& keys, std::vector<Candidate>& out) const;
  // True when `lemma` is a lemma of the training data (or lexicon) with `pos` (any POS when
  // `pos` is empty).
  bool known_lemma(std::string_view lemma, std::string_view pos) const;
  // False where the front cut of `script` would remove letters training never saw cut and
  // cuts are checked.
  bool front_cut_allowed(const EditScript& script, std::string_view lower) const;
  // A known lemma with `pos` that one learnt stem alternation makes of `candidate` ("Büch"
  // -> "Buch", "fähren" -> "fahren"); false when there is none.
  bool alternated_lemma(std::string_view form, const std::string& candidate,
                        std::string_view pos, std::string& out) const;
  // True when more words of `pos` kept their form's case in their lemma than lower-cased it.
  bool keeps_case(std::string_view pos) const;
  // Word types of the training data of `pos` whose lemma `script` made.
  uint32_t productivity(uint32_t script, std::string_view pos) const;
  // An unseen word whose candidates are all doubtful keeps its form, lower-cased where the
  // words of its POS in training mostly had lower-cased lemmas.
  void conservative_lemma(std::string_view form, std::string_view lower, std::string_view pos,
                          std::string& out) const;
  // Puts the compound mark into an unseen word's `lemma`, not a verb's, made of a first part
  // of the compound lemmas and a known lemma ("etätyö" -> "etä#työ").
  void mark_compound(std::string_view pos, std::string_view form, std::string_view lower,
                     std::string& lemma) const;
  // The stem alternations of the training pairs of lower-cased form and lemma.
  struct TypePair {
    std::string form, lemma;  // lower-cased
    uint32_t pos;             // its bit
    bool operator<(const TypePair& o) const {
      return std::tie(form, lemma, pos) < std::tie(o.form, o.lemma, o.pos);
    }
  };
  void learn_alternations(const std::set<TypePair>& pairs);
  // The identity scripts' ids (kept case, lower-cased), found among scripts_.
  void find_identity_scripts();
  // The compound mark of `lemmas` and the first parts of the lemmas that have it.
  void learn_compounds(const std::set<std::string>& lemmas);
  // Lemma accuracy on `dev` with the tags it holds (-1 without words to score).
  static double dev_accuracy(const Lemmatizer& lem, const std::vector<ConlluSentence>& dev);
  // The scripts the rules of `table` give a lower-cased form, from its longest known suffix
  // (or prefix) to the shortest, under the finest key that has any among those from
  // `first_key` to before `end_key` (0: the rule keys of `keys`): at most `max` of them,
  // different, into `scripts`; returns how many.
  size_t classify(const KeyTable& table, bool front, std::string_view lower, const TagKeys& keys,
                  uint32_t* scripts, size_t max, size_t first_key, size_t end_key) const;

  std::vector<EditScript> scripts_;
  KeyTable exact_;     // (form, key) -> script; also tried with the lower-cased form
  KeyTable suffix_;    // (key, lower-cased suffix) -> script of the end, for unseen words
  KeyTable prefix_;    // (key, lower-cased prefix) -> front cut, for unseen words
  KeyTable lemmas_;    // lower-cased lemmas of the training data -> mask of their POS
  KeyTable productive_;  // (POS, script) -> word types of the training data it lemmatized
  std::vector<StemAlternation> alternations_;  // commonest first
  uint32_t identity_ = KeyTable::kMissing, identity_lower_ = KeyTable::kMissing;
  std::string joint_;  // the mark between compound parts in lemmas, if any
  std::vector<std::string> first_parts_;  // lemma beginnings before the last mark, lower-cased
  KeyTable first_part_ids_;               // a first part without its marks -> its index
  LemmaClassifier classifier_;            // candidates for unseen words besides the rules'
  // Unseen words without a known lemma among their candidates: the classifier's best before
  // the rules' (chosen on dev data).
  bool classifier_first_ = false;
  // ... and a known lemma of another POS before the productive scripts' (chosen on dev data).
  bool other_pos_first_ = false;
  // Unseen words with a fine tag also take the candidates of their POS's rules (chosen on dev
  // data).
  bool coarse_rules_ = false;
  // Front cuts seen in training: (characters kept, lower-cased letters cut) -> 1.
  KeyTable front_cuts_;
  // An unseen word takes a front cut only where its letters are ones training saw cut
  // (chosen on dev data): "opgemaak" -> "opmaak" cuts "ge", and so leaves "aangebring" whole.
  bool checked_front_cuts_ = false;
};

}  // namespace parlune::detail
