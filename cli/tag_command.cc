/*
 * Runs the tag command. It parses the options and checks that they fit together, then loads the
 * model. It builds a document list from named files, a list file, --input or standard input. It
 * hands that list to one of three writers: one file per document below --output-dir, one file
 * written through FILE.partial, or standard output. For the two file writers, a stop request sets
 * a flag passed in the tag options; an Interrupted exception is then turned into a message and the
 * exit code 128 plus the signal number. With --resume, finished outputs are skipped and an
 * unfinished .partial is continued.
 */
#include "tag_command.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "base/platform.h"
#include "model_folder.h"
#include "options.h"
#include "parlune/nlp.h"
#include "parlune/tag_files.h"
#include "tag_inputs.h"
#include "tag_outputs.h"
#include "tag_progress.h"

namespace parlune::cli {
namespace {

namespace fs = std::filesystem;

// Written by the signal handler and read through options.stop. It is atomic because the write
// happens inside a handler and the read happens elsewhere.
std::atomic<bool> g_stop{false};
// sig_atomic_t is the type a handler may write. The signal number is kept here for the exit code.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void on_signal(int sig) {
  g_signal = sig;
  g_stop.store(true);
}

// A stop request (SIGINT, SIGTERM, SIGHUP; Ctrl+C on Windows) ends the run at the next line
// read or batch written.
void catch_signals() { platform::on_stop_request(on_signal); }

// --threads: a whole number from 1 to 1024; the number of cores when absent.
unsigned thread_count(const Options& o) {
  // hardware_concurrency() may return 0 when the count is unknown, so at least one thread is used.
  if (!o.has("threads")) return std::max(1u, std::thread::hardware_concurrency());
  const std::string& value = o.get("threads");
  // Only plain digit strings of at most four characters reach stoul, so it cannot overflow.
  // Anything else becomes 0 and fails the range check: "+8" and "12345" both give the usage error,
  // while "0999" gives 999.
  const bool digits = value.find_first_not_of("0123456789") == std::string::npos;
  const unsigned long n = digits && value.size() <= 4 ? std::stoul(value) : 0;
  if (n < 1 || n > 1024)
    throw UsageError("--threads must be a whole number from 1 to 1024, not '" + value + "'");
  return static_cast<unsigned>(n);
}

// The value of option `name` among `values` (in the order the message names them).
template <typename T>
T choice(const Options& o, const std::string& name,
         const std::vector<std::pair<std::string, T>>& values) {
  // An absent option takes the first pair, so the first pair in the list is the default.
  if (!o.has(name)) return values.front().second;
  const std::string& value = o.get(name);
  std::string names;
  for (size_t i = 0; i < values.size(); ++i) {
    if (value == values[i].first) return values[i].second;
    // The message list is built as the loop goes: with choices a, b and c it reads "'a', 'b' or
    // 'c'".
    names += (i == 0 ? "'" : i + 1 == values.size() ? " or '" : ", '") + values[i].first + "'";
  }
  throw UsageError("--" + name + " must be " + names + ", not '" + value + "'");
}

const char* extension(OutputFormat format) {
  switch (format) {
    case OutputFormat::conllu: return ".conllu";
    case OutputFormat::vertical: return ".vert";
    case OutputFormat::tsv: return ".tsv";
  }
  return "";
}

std::string sentence_id_prefix(const Options& o) {
  const std::string prefix = o.get_or("sent-id-prefix", "");
  for (char c : prefix)
    if (static_cast<unsigned char>(c) < 0x20 || c == ' ')
      throw UsageError("--sent-id-prefix must not hold blanks or control characters");
  return prefix;
}

// Bundles the pipeline, the input kind and the tag options, so every writer calls the run the same
// way. tag_into_file takes a copy because it changes sentences_before when resuming.
struct Run {
  const Pipeline* nlp = nullptr;
  bool conllu_input = false;
  TagOptions options;

  void operator()(const std::vector<Document>& documents, DocumentOutput& output) const {
    if (conllu_input)
      tag_conllu_documents(*nlp, documents, output, options);
    else
      tag_text_documents(*nlp, documents, output, options);
  }
};

int interrupted_exit(const std::string& what) {
  std::cerr << "parlune-nlp: interrupted; " << what << '\n';
  // For example, SIGINT (2) gives exit code 130.
  return 128 + g_signal;
}

// The output path of every input below `folder`; throws Error when two would be the same.
std::vector<std::string> folder_outputs(const std::vector<TagInput>& inputs,
                                        const std::string& folder, OutputFormat format) {
  std::vector<std::string> paths;
  std::map<std::string, std::string> written_by;
  for (const TagInput& input : inputs) {
    // Each output path is the folder joined with the input's relative name, its extension replaced
    // by the format's extension. The path is normalized lexically, so equal targets compare equal.
    // For example, inputs "x.txt" and "x.text" both map to "x.conllu", and the check throws.
    const fs::path output = platform::utf8_path(folder) /
                            platform::utf8_path(output_name(input.relative, extension(format)));
    paths.push_back(platform::utf8_string(output.lexically_normal()));
    const auto [it, fresh] = written_by.emplace(paths.back(), input.path);
    if (!fresh)
      throw Error("Both " + it->second + " and " + input.path + " would be written to " +
                  paths.back() + ".");
  }
  return paths;
}

// One output per document: paths[i] for documents[i].
int tag_into_folder(const Run& run, const std::vector<Document>& documents,
                    const std::vector<std::string>& paths) {
  FolderOutput output(paths);
  try {
    run(documents, output);
  } catch (const Interrupted&) {
    return interrupted_exit("the complete outputs are kept; --resume continues with the rest");
  }
  return 0;
}

// Every document into the file `path`; with `resume`, an unfinished PATH.partial is continued.
int tag_into_file(Run run, std::vector<Document> documents, const std::string& path,
                  bool resume) {
  const std::string partial = path + ".partial";
  ResumePoint point;
  // There are three cases. If a .partial exists, it is continued. If there is no .partial but PATH
  // exists, the earlier run had finished and nothing is written. If neither exists, the run starts
  // fresh.
  const bool continues = resume && fs::exists(platform::utf8_path(partial));
  if (resume && !continues && fs::exists(platform::utf8_path(path))) return 0;  // finished before
  if (continues) {
    std::ifstream in(platform::utf8_path(partial), std::ios::binary);
    // Documents before point.document are dropped from this run, and sentence numbering continues
    // after point.sentences.
    point = resume_point(in, run.options.format, documents);
    documents.erase(documents.begin(), documents.begin() + static_cast<long>(point.document));
    run.options.sentences_before = point.sentences;
  }
  OutputFile file(path, continues, point.bytes);
  // begin reports a fresh stream only when no bytes were kept from before.
  StreamOutput output(file.stream(), point.bytes == 0);
  try {
    run(documents, output);
  } catch (const Interrupted&) {
    // If no document finished in this run, complete_bytes() is still 0. Using it would cut the
    // file to nothing, so the earlier prefix, point.bytes, is kept instead.
    file.keep_partial(output.complete_documents() == 0 ? point.bytes : output.complete_bytes());
    return interrupted_exit(file.partial() + " is kept; --resume continues it");
  }
  // Renames FILE.partial to FILE. Any exception other than Interrupted leaves the OutputFile
  // destructor to delete the .partial.
  file.commit();
  return 0;
}

int tag_to_standard_output(const Run& run, const std::vector<Document>& documents) {
  StreamOutput output(std::cout, true);
  run(documents, output);
  std::cout.flush();
  // The flush comes first so a write error shows in the stream state before exit code 0 is
  // returned.
  if (!std::cout) throw Error("Could not write the standard output.");
  return 0;
}

}  // namespace

int tag_command(const std::vector<std::string>& args) {
  const Options o(args, {"model", "format"},
                  {"input", "output", "output-dir", "output-format", "threads", "paragraphs",
                   "sent-id-prefix", "files-from"},
                  {"progress", "resume"}, true);
  const std::string format = o.get("format");
  if (format != "conllu" && format != "text")
    throw UsageError("--format must be 'conllu' or 'text', not '" + format + "'");
  Run run;
  run.conllu_input = format == "conllu";
  TagOptions& options = run.options;
  options.format = choice<OutputFormat>(o, "output-format",
                                        {{"conllu", OutputFormat::conllu},
                                         {"vertical", OutputFormat::vertical},
                                         {"tsv", OutputFormat::tsv}});
  options.paragraphs = choice<Paragraphs>(
      o, "paragraphs", {{"lines", Paragraphs::lines}, {"blank", Paragraphs::blank}});
  options.sent_id_prefix = sentence_id_prefix(o);
  options.threads = thread_count(o);
  // CoNLL-U input refuses the text-only options. get("output-format") is present here, because a
  // format other than CoNLL-U can only come from an explicit --output-format.
  if (run.conllu_input) {
    for (const char* text_only : {"paragraphs", "sent-id-prefix"})
      if (o.has(text_only))
        throw UsageError(std::string("--") + text_only + " needs --format text");
    if (options.format != OutputFormat::conllu)
      throw UsageError("--output-format " + o.get("output-format") + " needs --format text");
  }
  // "named" means the inputs come from operands or --files-from. Otherwise they come from --input
  // or, failing that, standard input.
  const bool named = !o.operands().empty() || o.has("files-from");
  if (named && o.has("input"))
    throw UsageError("--input takes the place of input files; give one or the other");
  if (o.has("output") && o.has("output-dir"))
    throw UsageError("--output and --output-dir exclude each other");
  if (o.has("output-dir") && !named) throw UsageError("--output-dir needs input files");
  const bool resume = o.has("resume");
  if (resume && !o.has("output") && !o.has("output-dir"))
    throw UsageError("--resume needs --output or --output-dir");

  // Declared before the pipeline, so the unpacked temporary folder is removed only after the
  // pipeline is destroyed.
  const ModelFolder model(o.get("model"));
  const auto nlp = Pipeline::load(model.path());
  run.nlp = nlp.get();

  std::vector<TagInput> inputs;
  if (named)
    inputs = list_tag_inputs(o.operands(), o.get_or("files-from", ""));
  else if (o.has("input"))
    inputs = list_tag_inputs({o.get("input")}, "");
  std::vector<std::string> paths;
  if (o.has("output-dir"))
    paths = folder_outputs(inputs, o.get("output-dir"), options.format);
  std::vector<Document> documents;
  std::vector<std::string> documents_paths;
  std::uintmax_t input_bytes = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    // With --resume, an input whose output file already exists is skipped. documents_paths is
    // filled in step with documents, so FolderOutput's index i still names the right file.
    if (resume && !paths.empty() && fs::exists(platform::utf8_path(paths[i]))) continue;  // written before
    documents.push_back({inputs[i].path, inputs[i].path});
    if (!paths.empty()) documents_paths.push_back(paths[i]);
    input_bytes += inputs[i].bytes;
  }
  // Standard input becomes the one document, named "<stdin>".
  if (!named && !o.has("input")) documents.push_back({"<stdin>", "", &std::cin});
  options.name_documents = named;
  options.number_per_document = o.has("output-dir");

  std::optional<ProgressReport> progress;
  const bool terminal = platform::is_terminal(stderr);
  // Progress is shown when asked for or when standard error is a terminal. The callback captures
  // progress by reference, and progress outlives the run.
  if (o.has("progress") || terminal) {
    progress.emplace(std::cerr, terminal, documents.size(), input_bytes);
    options.progress = [&progress](const TagProgress& p) { progress->update(p); };
  }
  // Stop requests are caught only when writing files, where a stop leaves output that can be
  // resumed.
  if (o.has("output") || o.has("output-dir")) {
    options.stop = &g_stop;
    catch_signals();
  }
  const int code = o.has("output-dir") ? tag_into_folder(run, documents, documents_paths)
                   : o.has("output")   ? tag_into_file(run, documents, o.get("output"), resume)
                                       : tag_to_standard_output(run, documents);
  // The final report is printed only after a run that returned 0.
  if (progress && code == 0) progress->finish();
  return code;
}

}  // namespace parlune::cli
