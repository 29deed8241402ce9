// Fuzzes the ZIP extractor of model packages: any input ends in a clean Error or in files
// below the destination folder, never a crash, a write outside it or unbounded output.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "parlune/nlp.h"
#include "parlune/package.h"

namespace {

namespace fs = std::filesystem;

const fs::path& work_dir() {
  static const fs::path dir =
      fs::temp_directory_path() / ("parlune_fuzz_zip_" + std::to_string(::getpid()));
  return dir;
}

// Bytes written below `dir`, following no links.
uintmax_t bytes_below(const fs::path& dir) {
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_symlink()) __builtin_trap();  // links are never extracted
    if (entry.is_regular_file()) total += entry.file_size();
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint64_t kMaxBytes = 1 << 20;
  const fs::path archive = work_dir() / "input.whl";
  const fs::path dest = work_dir() / "out" / "inside";
  fs::remove_all(work_dir());
  fs::create_directories(dest);
  std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  try {
    parlune::extract_package(archive.string(), dest.string(), kMaxBytes);
  } catch (const parlune::Error&) {
  }
  // Nothing beside the destination, nothing beyond the limit plus one buffer.
  for (const auto& entry : fs::directory_iterator(work_dir() / "out"))
    if (entry.path() != dest) __builtin_trap();
  if (bytes_below(dest) > kMaxBytes + (1 << 16)) __builtin_trap();
  return 0;
}
