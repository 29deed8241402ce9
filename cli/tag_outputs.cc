/*
 * Implements the three writers. OutputFile writes into FILE.partial and then does one of three
 * things: commit renames it to FILE, keep_partial cuts it and leaves it, or the destructor deletes
 * it. StreamOutput records the byte offset after each completed document, for resuming.
 * FolderOutput opens a new OutputFile for each document in begin and commits it in end, so begin
 * and end must alternate for each index.
 */
#include "tag_outputs.h"

#include <filesystem>

#include "base/platform.h"

namespace parlune::cli {

namespace fs = std::filesystem;

OutputFile::OutputFile(std::string path, bool resume, std::uintmax_t keep)
    : path_(std::move(path)), partial_(path_ + ".partial") {
  std::error_code ec;
  const fs::path partial = platform::utf8_path(partial_);
  // When resuming, the .partial is cut to `keep` bytes, opened for reading and writing, and
  // positioned at its end. If the cut fails, for example because the file is missing, a new empty
  // .partial is made instead.
  if (resume) fs::resize_file(partial, keep, ec);
  if (resume && !ec) {
    out_.open(partial, std::ios::binary | std::ios::in | std::ios::out);
    out_.seekp(0, std::ios::end);
  } else {
    out_.open(partial, std::ios::binary | std::ios::out | std::ios::trunc);
  }
  if (!out_) throw Error("Could not write " + path_ + ".");
}

OutputFile::~OutputFile() {
  if (!done_) {
    out_.close();
    std::error_code ec;
    fs::remove(platform::utf8_path(partial_), ec);
  }
}

void OutputFile::commit() {
  out_.close();
  std::error_code ec;
  // The rename happens only when the close left the stream good. A failed close or a failed rename
  // throws with done_ still false, so the destructor removes the .partial.
  if (out_) fs::rename(platform::utf8_path(partial_), platform::utf8_path(path_), ec);
  if (!out_ || ec) throw Error("Could not write " + path_ + ".");
  done_ = true;
}

void OutputFile::keep_partial(std::uintmax_t bytes) {
  out_.close();
  std::error_code ec;
  fs::resize_file(platform::utf8_path(partial_), bytes, ec);
  done_ = true;
}

std::ostream& StreamOutput::begin(std::size_t, bool& fresh) {
  fresh = fresh_;
  fresh_ = false;
  return out_;
}

void StreamOutput::end(std::size_t) {
  // tellp() returns -1 for streams without a position, such as a pipe. complete_bytes then keeps
  // its earlier value.
  const auto at = out_.tellp();
  if (at >= 0) complete_bytes_ = static_cast<std::uintmax_t>(at);
  ++complete_documents_;
}

std::ostream& FolderOutput::begin(std::size_t index, bool& fresh) {
  const fs::path path = platform::utf8_path(paths_[index]);
  std::error_code ec;
  // Missing parent folders are made here. If that fails, the error shows when OutputFile cannot
  // open the file.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  current_ = std::make_unique<OutputFile>(paths_[index]);
  fresh = true;
  return current_->stream();
}

void FolderOutput::end(std::size_t) {
  current_->commit();
  current_.reset();
}

}  // namespace parlune::cli
