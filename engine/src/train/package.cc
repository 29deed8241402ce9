/*
 * Builds a wheel, the zip format of Python packages, from a model folder. write_package reads the
 * model's metadata and loads the pipeline as a check. package_members then collects each regular
 * file of the folder under "name/key/", together with METADATA, WHEEL and a RECORD of every
 * member's sha256 and size. The members and all their parent folders are written in sorted order,
 * with a fixed time and permissions, into a ".partial" file. That file gets the final name only
 * after zip_close succeeds.
 */
#include "parlune/package.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "base/platform.h"
#include "base/sha256.h"
#include "model/model_meta.h"
#include "parlune/nlp.h"

namespace parlune::detail {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("Could not read " + platform::utf8_string(path) + ".");
  std::ostringstream ss;
  ss << in.rdbuf();
  return std::move(ss).str();
}

std::string record_line(const std::string& name, const std::string& data) {
  // A RECORD line is "path,sha256=<URL-safe base64 without padding>,size".
  auto digest = sha256(data);
  return name + ",sha256=" + base64_urlsafe_nopad(digest.data(), digest.size()) + "," +
         std::to_string(data.size()) + "\n";
}

// Members of the package: path -> content.
std::map<std::string, std::string> package_members(const std::string& model_dir,
                                                   const ModelMeta& meta) {
  std::map<std::string, std::string> files;
  const std::string root = meta.name + "/" + meta.key() + "/";
  std::error_code ec;
  const fs::path dir = platform::utf8_path(model_dir);
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& p = it->path();
    // A link or an entry whose type cannot be read stops the whole package instead of being
    // skipped.
    if (it->is_symlink(ec) || ec)
      throw Error("The model folder " + model_dir +
                  " holds a link or an unreadable entry: " + platform::utf8_string(p) + ".");
    if (it->is_regular_file(ec))
      files[root + p.lexically_relative(dir).generic_u8string()] = read_file(p);
  }
  // An error from the iterator ends the loop and is reported here.
  if (ec) throw Error("Could not read the model folder " + model_dir + ": " + ec.message() + ".");

  const std::string info = meta.key() + ".dist-info/";
  files[info + "METADATA"] = "Metadata-Version: 2.1\nName: " + meta.name +
                             "\nVersion: " + meta.version + "\nSummary: " + meta.description +
                             "\nLicense: " + meta.license + "\n";
  files[info + "WHEEL"] = "Wheel-Version: 1.0\nGenerator: parlune-nlp " + engine_version() +
                          "\nRoot-Is-Purelib: true\nTag: py3-none-any\n";
  std::string record;
  // files is a std::map, so the RECORD lines follow the sorted paths. RECORD is built before it is
  // added and lists itself with an empty hash and size, since it cannot hold its own digest.
  for (const auto& [name, data] : files) record += record_line(name, data);
  record += info + "RECORD,,\n";
  files[info + "RECORD"] = record;
  return files;
}

struct ZipCloser {
  // zip_discard drops an archive that was never closed without writing it.
  void operator()(zip_t* z) const { zip_discard(z); }
};

void fail_zip(zip_t* z, const std::string& path) {
  throw Error("Could not write the package " + path + ": " + zip_strerror(z) + ".");
}

}  // namespace
}  // namespace parlune::detail

namespace parlune {

std::string write_package(const std::string& model_dir, const std::string& out_dir) {
  using namespace detail;
  const ModelMeta meta = read_meta(model_dir);
  // Only the load's checks matter; its result is not kept.
  Pipeline::load(model_dir, meta.pipeline);  // every file present and sound
  const auto files = package_members(model_dir, meta);

  std::error_code ec;
  fs::create_directories(platform::utf8_path(out_dir), ec);
  if (ec) throw Error("Could not create the folder " + out_dir + ": " + ec.message() + ".");
  const std::string path = platform::path_in(out_dir, meta.key() + "-py3-none-any.whl");
  const std::string partial = path + ".partial";

  std::set<std::string> members;  // files and their folders, sorted
  for (const auto& [name, data] : files) {
    members.insert(name);
    // For "a/b/c.bin" this inserts "a/" and "a/b/".
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1))
      members.insert(name.substr(0, slash + 1));
  }

  int error = 0;
  zip_t* raw = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!raw) throw Error("Could not create the package " + path + ".");
  std::unique_ptr<zip_t, ZipCloser> z(raw);
  for (const auto& name : members) {
    zip_int64_t index;
    const bool folder = name.back() == '/';
    if (folder) {
      index = zip_dir_add(z.get(), name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      const std::string& data = files.at(name);
      // With freep 0 libzip does not take the data; the strings in files outlive zip_close, which
      // is when the data is read.
      zip_source_t* src = zip_source_buffer(z.get(), data.data(), data.size(), 0);
      if (!src) fail_zip(z.get(), path);
      index = zip_file_add(z.get(), name.c_str(), src, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        // A source that was not added still belongs to the caller and must be freed here.
        zip_source_free(src);
        fail_zip(z.get(), path);
      }
      if (zip_set_file_compression(z.get(), index, ZIP_CM_DEFLATE, 9) < 0) fail_zip(z.get(), path);
    }
    if (index < 0) fail_zip(z.get(), path);
    // 1980-01-01 00:00 and fixed permissions, so equal models give equal packages.
    const zip_uint32_t mode = folder ? 040755 : 0100644;
    // The DOS date packs (year - 1980) << 9 | month << 5 | day. ZIP_OPSYS_UNIX keeps the Unix mode
    // in the high 16 bits of the external attributes.
    if (zip_file_set_dostime(z.get(), index, 0, (0 << 9) | (1 << 5) | 1, 0) < 0 ||
        zip_file_set_external_attributes(z.get(), index, 0, ZIP_OPSYS_UNIX, mode << 16) < 0)
      fail_zip(z.get(), path);
  }
  if (zip_close(z.get()) < 0) {
    std::string why = zip_strerror(z.get());
    fs::remove(platform::utf8_path(partial), ec);
    throw Error("Could not write the package " + path + ": " + why + ".");
  }
  // zip_close has freed the archive, so the deleter must not run on it.
  z.release();
  // The rename comes last, so a file under the final name is never half written.
  fs::rename(platform::utf8_path(partial), platform::utf8_path(path), ec);
  if (ec) {
    fs::remove(platform::utf8_path(partial), ec);
    throw Error("Could not write the package " + path + ".");
  }
  return path;
}

}  // namespace parlune
