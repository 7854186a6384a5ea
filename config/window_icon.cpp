/*
 * Builds the default window icon at compile time. Each character of the 16-row picture maps to one
 * RGBA colour, and draw lays the colours out row by row into 1,024 bytes that default_window_icon
 * copies.
 */
#include "config/window_icon.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace morvane::config {
namespace {

constexpr int kSize = 16;

// A gold letter on a navy tile with softened corners:
// '.' clear, '+' navy at half strength, '#' navy, 'o' gold blended into navy, 'G' gold.
constexpr std::string_view kRows[kSize] = {
    ".+############+.",  //
    "+##############+",  //
    "################",  //
    "################",  //
    "###Go######oG###",  //
    "###GGo####oGG###",  //
    "###GoGo##oGoG###",  //
    "###G#oGooGo#G###",  //
    "###G##oGGo##G###",  //
    "###G###oo###G###",  //
    "###G########G###",  //
    "###G########G###",  //
    "###G########G###",  //
    "################",  //
    "+##############+",  //
    ".+############+.",  //
};

// draw indexes every row up to column 15, so each row must hold exactly 16 characters.
constexpr bool rows_are_full() {
  for (std::string_view row : kRows) {
    if (row.size() != kSize) return false;
  }
  return true;
}
static_assert(rows_are_full());

constexpr std::array<uint8_t, 4> colour(char c) {
  switch (c) {
    case '+':
      // '+' keeps navy's colour at alpha 0x80, against 0xff for '#'. Any other character, such as
      // '.', is fully clear.
      return {0x1e, 0x3a, 0x5f, 0x80};
    case '#':
      return {0x1e, 0x3a, 0x5f, 0xff};
    case 'o':
      return {0x74, 0x71, 0x56, 0xff};
    case 'G':
      return {0xc9, 0xa8, 0x4c, 0xff};
    default:
      return {0, 0, 0, 0};
  }
}

constexpr std::array<uint8_t, kSize * kSize * 4> draw() {
  std::array<uint8_t, kSize * kSize * 4> pixels{};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      auto c = colour(kRows[y][x]);
      // For example, pixel (x 3, y 4), a 'G', starts at byte (4 × 16 + 3) × 4 = 268.
      for (int i = 0; i < 4; ++i) pixels[(y * kSize + x) * 4 + i] = c[i];
    }
  }
  return pixels;
}

constexpr auto kPixels = draw();

}  // namespace

framework::Icon default_window_icon() { return {kSize, kSize, std::vector<uint8_t>(kPixels.begin(), kPixels.end())}; }

}  // namespace morvane::config
