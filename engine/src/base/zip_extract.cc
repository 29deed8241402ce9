// extract_package(): the one ZIP extractor of the engine and the application. Every
// archive is hostile: member paths, types, count and unpacked size are checked.
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "base/platform.h"
#include "parlune/nlp.h"
#include "parlune/package.h"

namespace parlune {
namespace {

namespace fs = std::filesystem;

struct ZipCloser {
  // zip_discard closes the archive without writing anything back to it.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// A relative path whose every part is an ordinary name.
bool is_safe_member_name(const std::string& name) {
  // Absolute paths, backslashes and drive letters are refused here, and "." or ".." in any part
  // below, so the join with dest cannot climb out through the name.
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  for (const auto& part : platform::utf8_path(name))
    if (part == "." || part == "..") return false;
  return true;
}

// Only folders and regular files are extracted.
bool is_link_or_special(zip_t* z, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  // An entry whose attributes cannot be read counts as special and is refused.
  if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) != 0) return true;
  // Only Unix archives record a file type here; entries made on other systems pass.
  if (opsys != ZIP_OPSYS_UNIX) return false;
  constexpr zip_uint32_t kTypeMask = 0170000, kRegular = 0100000, kFolder = 0040000;
  // The Unix mode sits in the high 16 bits; type 0, where no type is recorded, is accepted, while
  // links, devices and pipes are not.
  const zip_uint32_t type = (attributes >> 16) & kTypeMask;  // the Unix file type of st_mode
  return type != 0 && type != kRegular && type != kFolder;
}

}  // namespace

void extract_package(const std::string& package, const std::string& dest_dir, uint64_t max_bytes) {
  int open_error = 0;
  std::unique_ptr<zip_t, ZipCloser> z(
      zip_open(package.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &open_error));
  if (!z) throw Error("The package " + package + " is not a readable ZIP archive.");
  auto fail = [&package](const std::string& what) {
    throw Error("The package " + package + " " + what + ".");
  };
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  // A negative count is libzip's error value.
  if (count < 0 || static_cast<uint64_t>(count) > kMaxPackageMembers)
    fail("holds more than " + std::to_string(kMaxPackageMembers) + " members");
  const fs::path dest = platform::utf8_path(dest_dir);
  std::error_code ec;
  fs::create_directories(dest, ec);
  if (ec) throw Error("Could not create the folder " + dest_dir + ": " + ec.message() + ".");
  uint64_t written = 0;
  std::vector<char> buffer(1 << 16);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw_name = zip_get_name(z.get(), i, ZIP_FL_ENC_GUESS);
    if (!raw_name) fail("is damaged");
    const std::string name = raw_name;
    if (!is_safe_member_name(name)) fail("holds a member outside its folder: " + name);
    if (is_link_or_special(z.get(), i)) fail("holds a link or special file: " + name);
    const fs::path target = dest / platform::utf8_path(name).relative_path();
    // A name ending in '/' is a folder entry: it is created and has no data.
    if (name.back() == '/') {
      fs::create_directories(target, ec);
      if (ec) throw Error("Could not create the folder " + platform::utf8_string(target) + ".");
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    if (ec)
      throw Error("Could not create the folder " + platform::utf8_string(target.parent_path()) + ".");
    std::unique_ptr<zip_file_t, ZipFileCloser> member(zip_fopen_index(z.get(), i, 0));
    if (!member) fail("is damaged: cannot read " + name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw Error("Could not write " + platform::utf8_string(target) + ".");
    for (;;) {
      const zip_int64_t n = zip_fread(member.get(), buffer.data(), buffer.size());
      if (n < 0) fail("is damaged: cannot read " + name);
      if (n == 0) break;
      // written sums over all members, so max_bytes bounds the whole package, and the check comes
      // before the write, so the chunk that would cross the limit is never written. Example:
      // max_bytes 100000 and two members of 60000 bytes: the second fails at 120000. Files written
      // before an exception stay in dest.
      written += static_cast<uint64_t>(n);
      if (written > max_bytes) fail("unpacks to more than " + std::to_string(max_bytes) + " bytes");
      out.write(buffer.data(), n);
    }
    out.close();
    // close() flushes, so a failure to write the last data shows only here.
    if (!out) throw Error("Could not write " + platform::utf8_string(target) + ".");
  }
}

}  // namespace parlune
