// The one ZIP extractor that unpacks model packages.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "parlune/nlp.h"
#include "parlune/package.h"
#include "test_support.h"

namespace fs = std::filesystem;
using parlune::test::TempDir;

// Every rule of the one ZIP extractor: nothing is written outside the folder, no links,
// no more than the allowed bytes; the message names the archive and the member.
TEST(ZipExtract, RefusesHostileArchives) {
  // Each case writes one member with the given name and Unix mode into a fresh archive, then
  // expects extraction to fail with the case's message.
  struct Case {
    const char* what;
    const char* member;
    zip_uint32_t mode;  // Unix file type and permissions of the member
    uint64_t max_bytes;
    const char* message;
  } cases[] = {
      {"parent folder", "../escaped.txt", 0100644, parlune::kMaxUnpackedBytes,
       "holds a member outside its folder: ../escaped.txt"},
      {"deep parent folder", "a/../../escaped.txt", 0100644, parlune::kMaxUnpackedBytes,
       "holds a member outside its folder: a/../../escaped.txt"},
      {"absolute path", "/tmp/escaped.txt", 0100644, parlune::kMaxUnpackedBytes,
       "holds a member outside its folder: /tmp/escaped.txt"},
      {"backslash", "a\\..\\escaped.txt", 0100644, parlune::kMaxUnpackedBytes,
       "holds a member outside its folder"},
      {"symbolic link", "link", 0120777, parlune::kMaxUnpackedBytes,
       "holds a link or special file: link"},
      {"too many bytes", "big.txt", 0100644, 1000, "unpacks to more than 1000 bytes"},
  };
  // The 2000 bytes of member data exceed the 1000-byte limit of the size case.
  static const std::string kData(2000, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "evil.whl";
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    const zip_int64_t index =
        zip_file_add(z, c.member, zip_source_buffer(z, kData.data(), kData.size(), 0), 0);
    ASSERT_GE(index, 0);
    // ZIP archives made on Unix keep st_mode in the high 16 bits of the external attributes.
    // 0120777 marks a symbolic link and 0100644 a regular file.
    ASSERT_EQ(zip_file_set_external_attributes(z, index, 0, ZIP_OPSYS_UNIX, c.mode << 16), 0);
    ASSERT_EQ(zip_close(z), 0);
    try {
      parlune::extract_package(path, dir / "inside", c.max_bytes);
      ADD_FAILURE() << "no error";
    } catch (const parlune::Error& e) {
      // The message must contain the archive path followed by the case's text. The backslash case
      // checks only the phrase, not the member name.
      EXPECT_NE(std::string(e.what()).find("The package " + path + " " + c.message),
                std::string::npos)
          << e.what();
    }
    // Whether or not extraction threw, nothing may appear beside the target folder or in /tmp.
    EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
    EXPECT_FALSE(fs::exists("/tmp/escaped.txt"));
  }

  TempDir dir;
  // A file that is no ZIP archive at all must also raise Error.
  parlune::test::write_file(dir / "not.whl", "not a zip");
  EXPECT_THROW(parlune::extract_package(dir / "not.whl", dir / "x"), parlune::Error);
}
