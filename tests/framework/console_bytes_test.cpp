// Byte bodies on the console protocol and the page bridge: Base64 text both ways.
#include <gtest/gtest.h>

#include "framework/base64.h"
#include "framework/console_protocol.h"
#include "framework/page_bridge.h"

namespace morvane::framework {
namespace {

// The Base64 text "AAH/" decodes to bytes 0, 1, 255, and the headers object becomes the payload's
// JSON.
TEST(ConsoleBytes, Base64BodiesCarryTheirHeaders) {
  auto parsed =
      console::parse_input_line(R"({"id":3,"cmd":"plugin:fs|write_file","bytes":"AAH/","headers":{"path":"/x"}})");
  ASSERT_TRUE(parsed);
  const auto& line = std::get<console::CommandLine>(*parsed);
  EXPECT_TRUE(line.payload.is_raw_bytes);
  EXPECT_EQ(line.payload.bytes, (std::vector<uint8_t>{0, 1, 255}));
  EXPECT_EQ(line.payload.json(), nlohmann::json({{"path", "/x"}}));
}

// Each line still parses, but as malformed: Base64 of the wrong length, Base64 with a space
// inside, and headers that are not an object.
TEST(ConsoleBytes, BadBase64AndHeadersAreMalformed) {
  for (const char* text : {R"({"id":1,"cmd":"c","bytes":"AAH"})", R"({"id":1,"cmd":"c","bytes":"AA H/"})",
                           R"({"id":1,"cmd":"c","bytes":"AAH/","headers":[1]})"}) {
    auto parsed = console::parse_input_line(text);
    ASSERT_TRUE(parsed);
    ASSERT_TRUE(std::holds_alternative<console::MalformedLine>(*parsed)) << text;
  }
}

// The id "7" is written as a JSON number, and empty bytes give an empty string rather than no
// field.
TEST(ConsoleBytes, ByteRepliesAreOneBase64Text) {
  EXPECT_EQ(console::bytes_line("7", {0, 1, 255}), R"({"id":7,"bytes":"AAH/"})");
  EXPECT_EQ(console::bytes_line("7", {}), R"({"id":7,"bytes":""})");
  EXPECT_EQ(reply_bytes_script("7", {0, 1, 255}), R"(window.__MORVANE__.__settleBytes([7,"AAH/"]);)");
}

// The decoder is strict: a length that is not a multiple of four, padding in the middle, a newline
// or a character outside the alphabet all fail. Empty text decodes to an empty vector.
TEST(Base64, RoundTripsEveryByteAndRefusesLooseText) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(base64_decode(base64_encode(all)), all);
  for (const char* bad : {"A", "AB=C", "AB\nCD", "ABC*"}) EXPECT_FALSE(base64_decode(bad)) << bad;
  EXPECT_EQ(base64_decode(""), std::vector<uint8_t>{});
}

}  // namespace
}  // namespace morvane::framework
