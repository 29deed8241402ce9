// Where "parlune-nlp tag" writes: a file written through "FILE.partial", standard output, or
// one file per document below a folder.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "parlune/tag_files.h"

namespace parlune::cli {

// Writes through FILE.partial, renamed to FILE only when all went well. An unfinished
// .partial is removed, unless keep_partial() was called.
class OutputFile {
 public:
  // A new .partial, or (resume) the one there cut to its first `keep` bytes.
  explicit OutputFile(std::string path, bool resume = false, std::uintmax_t keep = 0);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& stream() { return out_; }
  const std::string& partial() const { return partial_; }
  void commit();
  // Leaves the .partial with its first `bytes` bytes.
  void keep_partial(std::uintmax_t bytes);

 private:
  std::string path_, partial_;
  std::fstream out_;
  bool done_ = false;
};

// Every document into one stream; remembers where the last complete document ends.
class StreamOutput : public DocumentOutput {
 public:
  StreamOutput(std::ostream& out, bool fresh) : out_(out), fresh_(fresh) {}
  std::ostream& begin(std::size_t, bool& fresh) override;
  void end(std::size_t) override;
  std::uintmax_t complete_bytes() const { return complete_bytes_; }
  std::size_t complete_documents() const { return complete_documents_; }

 private:
  std::ostream& out_;
  bool fresh_;
  std::uintmax_t complete_bytes_ = 0;
  std::size_t complete_documents_ = 0;
};

// documents[i] into paths[i] (folders made as needed), each through its own .partial.
class FolderOutput : public DocumentOutput {
 public:
  explicit FolderOutput(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  std::ostream& begin(std::size_t index, bool& fresh) override;
  void end(std::size_t index) override;

 private:
  std::vector<std::string> paths_;
  std::unique_ptr<OutputFile> current_;
};

}  // namespace parlune::cli
