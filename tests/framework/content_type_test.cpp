/*
 * Tests content_type_for, which picks a MIME type from an asset's leading bytes, the path
 * requested, and the asset key the request resolved to. The rows show a byte signature beating an
 * extension, extensions matched regardless of case, a request for "settings" resolved to
 * "/index.html" served as text/html, and anything unrecognised falling back to
 * application/octet-stream.
 */
#include "framework/content_type.h"

#include <gtest/gtest.h>

namespace morvane::framework {
namespace {

struct TypeCase {
  const char* name;
  // Held as std::string; the rows with NUL bytes pass an explicit length so the bytes are not cut
  // at the first NUL.
  std::string bytes;
  const char* requested;
  const char* key;
  const char* type;
};
// For "tesseract-core.wasm.js" the last extension decides, giving text/javascript rather than
// application/wasm.
const TypeCase kTypeCases[] = {
    {"png_by_signature", std::string("\x89PNG\r\n\x1a\nxxxx", 12), "logo", "/logo", "image/png"},
    {"signature_beats_extension", std::string("\x89PNG\r\n\x1a\nxxxx", 12), "logo.txt", "/logo.txt", "image/png"},
    {"woff2", "wOF2....", "a.woff2", "/a.woff2", "font/woff2"},
    {"woff", "wOFF....", "a.woff", "/a.woff", "font/woff"},
    {"gzip_data", "\x1F\x8B\x08....", "eng.traineddata.gz", "/eng.traineddata.gz", "application/gzip"},
    {"wasm", std::string("\0asm\x01\0\0\0", 8), "core.wasm", "/core.wasm", "application/wasm"},
    {"webp_needs_riff", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "a", "/a", "image/webp"},
    {"js_by_extension", "export default 1", "assets/a.js", "/assets/a.js", "text/javascript"},
    {"mjs_by_extension", "onmessage=1", "pdf.worker.mjs", "/pdf.worker.mjs", "text/javascript"},
    {"wasm_js_is_script", "var Module={}", "tesseract-core.wasm.js", "/tesseract-core.wasm.js", "text/javascript"},
    {"css", "@font-face{}", "assets/index.css", "/assets/index.css", "text/css"},
    {"upper_case_extension", "x", "A.CSS", "/A.CSS", "text/css"},
    {"html_sniffed_for_fallback", "\n  <!DOCTYPE html><html>", "settings", "/index.html", "text/html"},
    {"fallback_page_by_key", "<head></head>", "settings", "/index.html", "text/html"},
    {"unknown", "????", "blob", "/blob", "application/octet-stream"},
};
class ContentType : public testing::TestWithParam<TypeCase> {};
TEST_P(ContentType, MatchesTable) {
  const auto& c = GetParam();
  // The function takes bytes, so the string is copied into a uint8_t vector.
  std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
  EXPECT_EQ(content_type_for(bytes, c.requested, c.key), c.type);
}
INSTANTIATE_TEST_SUITE_P(All, ContentType, testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::framework
