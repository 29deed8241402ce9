// Fuzzes the DOCX reader. The first byte chooses the input: odd, a whole DOCX archive;
// even, the bytes of word/document.xml alone. Failures must be DocumentError, nothing else.
#include <cstddef>
#include <cstdint>

#include "documents/DOCXtoText.h"
#include "documents/DocumentError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  DocxLimits limits;
  limits.maxXmlBytes = 4 << 20;  // small, so that bombs are cut off quickly
  limits.maxDepth = 64;
  try {
    const QString text =
        (data[0] & 1) ? convert_docx_data_to_txt(bytes, limits) : docx_body_text(bytes, limits);
    // The text never holds more characters than the part has bytes.
    if (static_cast<std::uint64_t>(text.size()) > limits.maxXmlBytes) __builtin_trap();
  } catch (const DocumentError&) {
  }
  return 0;
}
