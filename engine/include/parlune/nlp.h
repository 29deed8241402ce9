// Parlune NLP engine: tokenization, part-of-speech tagging and lemmatization.
//
// The application needs only this header. A model is a folder (named by its model key,
// e.g. "en_core_web_sm-1.1.0") holding meta.json and binary component files; load it once
// and tag any number of texts, from any number of threads.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parlune {

// The one error type of the engine. Messages are complete sentences fit for a user:
// they name the file (and where useful the line or byte offset) at fault.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Engine version "major.minor.patch". A model works with this engine when its
// major.minor equal the engine's.
const std::string& engine_version();

// One token of a tagged text: a syntactic word. Joining `text` + (space_after ? " " : "")
// over all tokens of a text gives the text back unchanged, where the words of a multiword
// token count as their written token once. White space other than the single blank after a
// token is a token of its own with pos "SPACE" and tag "_SP".
//
// A multiword token is one written token that holds several words: French "du" = "de" + "le"
// (words that do not spell it), English "don't" = "do" + "n't" (words that do). Its words
// are consecutive tokens; the first carries the written token in `mwt_text` and the number of
// words in `mwt_words`, the last carries `space_after`.
struct Token {
  std::string text;          // surface text, verbatim from the input
  std::string lemma;         // base form; empty when the lemmatizer is disabled
  std::string pos;           // coarse part of speech (Universal POS); empty when not predicted
  std::string tag;           // fine-grained tag (e.g. Penn Treebank); empty when not predicted
  std::string morph;         // morphological features ("Number=Sing|..."); empty when not predicted
  bool space_after = false;  // one blank (U+0020) follows the token in the input
  bool sent_start = false;   // the first word of a sentence (set by the "senter" component)
  std::string mwt_text;      // first word of a multiword token: the token as written ("du")
  unsigned mwt_words = 0;    // first word of a multiword token: its number of words (>= 2)
};

// The written text of the token that begins at tokens[i] (its `mwt_text` for the first word
// of a multiword token, else its `text`) and the number of tokens it covers.
inline std::pair<const std::string&, std::size_t> written_token(const std::vector<Token>& tokens,
                                                                std::size_t i) {
  const Token& t = tokens[i];
  if (t.mwt_words >= 2 && i + t.mwt_words <= tokens.size()) return {t.mwt_text, t.mwt_words};
  return {t.text, 1};
}

// Name, language and version of a loaded model, from its meta.json.
struct ModelInfo {
  std::string name;     // e.g. "en_core_web_sm"
  std::string lang;     // ISO 639-1 code, e.g. "en"
  std::string version;  // e.g. "1.1.0"
};

class PipelineImpl;

// A loaded language model. Immutable after loading: tagging is const and thread-safe.
class Pipeline {
 public:
  // Loads the model folder `model_dir`. Components named in `disabled` are loaded but not
  // run; names the model does not have are ignored. Throws Error when the folder is
  // missing, meta.json is broken, a component file is damaged, truncated or of another
  // format, or the model was made for another engine major.minor version.
  static std::shared_ptr<const Pipeline> load(const std::string& model_dir,
                                              const std::vector<std::string>& disabled = {});

  // Tokenizes and tags UTF-8 text. Throws Error (with the byte offset) on invalid UTF-8.
  std::vector<Token> operator()(std::string_view text) const;

  // Tags pre-tokenized words (gold tokenization), one sentence. Every word yields one token.
  std::vector<Token> tag_words(const std::vector<std::string>& words) const;

  // All component names, enabled or disabled, in pipeline order.
  std::vector<std::string> component_names() const;
  // The components that run.
  std::vector<std::string> enabled_components() const;
  bool has_component(std::string_view name) const;
  // The label list of a component (e.g. the tagger's tags). Throws Error when the
  // pipeline has no component of that name.
  const std::vector<std::string>& labels(std::string_view component) const;

  const ModelInfo& info() const;

  // True when the model's training data held `word` (compared without case); false for a
  // model without a tagger.
  bool knows_word(std::string_view word) const;

  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

 private:
  explicit Pipeline(std::unique_ptr<PipelineImpl> impl);
  std::unique_ptr<PipelineImpl> impl_;
};

// Where to cut a long text into pieces that are tagged one at a time, so that memory does not
// grow with the text: the byte length of the first piece. All of `text` when it has at most
// `max_bytes` bytes; otherwise at most `max_bytes` bytes (and at least one character) ending
// after the blank that follows a sentence end, else after a blank that follows a word, else
// after any white space, else at a character boundary. Cut after a blank, the pieces tokenize
// as the whole text does.
std::size_t first_piece_length(std::string_view text, std::size_t max_bytes);

// A short English explanation of a label of a model for language `lang` (ISO 639-1, as in
// ModelInfo::lang): a tag of that language's treebank tag set ("NN|UTR|SIN|IND|NOM" for
// Swedish reads "noun, common gender, singular, indefinite, nominative"), a Universal POS
// tag, or Universal features feature by feature ("POS=NOUN|Number=Sing" reads
// "noun; number: singular"). No value when some part of the label is unknown.
std::optional<std::string> explain(std::string_view label, std::string_view lang);
// The same for an English model: Universal POS tags, Penn Treebank tags (including "_SP")
// and Universal features.
std::optional<std::string> explain(std::string_view label);

}  // namespace parlune
