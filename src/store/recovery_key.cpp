/*
 * Draws new recovery keys and reduces typed keys to the forms they are checked in. fill_random
 * supplies the bytes that recovery_key_generate maps onto a 32-character alphabet in four
 * dash-separated groups. recovery_key_canonical and recovery_key_normalize strip characters from
 * typed text, and recovery_key_digest hashes the normalized, upper-cased text for the older file's
 * first field.
 */
#include <sys/random.h>

#include <cerrno>
#include <system_error>

#include "store/error_text.h"
#include "store/recovery.h"
#include "store/recovery_internal.h"

namespace morvane::store {
namespace recovery_detail {
namespace {

// A-Z without I and O, then 2-9: nothing that reads like another character.
constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
static_assert(kAlphabet.size() == 32);

constexpr size_t kKeyBytes = 16;

bool is_ascii_alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Result<void> fill_random(uint8_t* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    // getrandom may fill fewer bytes than asked, so the loop resumes at `done`; an interrupted
    // call (EINTR) is simply retried, and any other failure ends it.
    ssize_t n = getrandom(out + done, size - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return CommandError{"rng_failed: " + io_error_text(std::error_code(errno, std::system_category())),
                          ErrorKind::kIo};
    }
    done += static_cast<size_t>(n);
  }
  return success();
}

std::string recovery_key_normalize(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '-') out.push_back(c);
  return out;
}

std::string recovery_key_canonical(std::string_view typed) {
  std::string out;
  for (char c : typed)
    if (is_ascii_alnum(c)) out.push_back(ascii_upper(c));
  return out;
}

std::string recovery_key_digest(std::string_view text) {
  // Only ever called with a canonical key, which is ASCII; upper-casing ASCII is all it needs.
  std::string key = recovery_key_normalize(text);
  for (char& c : key) c = ascii_upper(c);
  DerivedKey digest = sha256(key);
  std::string hex = hex_encode(digest.data(), digest.size());
  wipe(key);
  wipe(digest);
  return hex;
}

}  // namespace recovery_detail

Result<SecretString> recovery_key_generate() {
  using namespace recovery_detail;
  std::array<uint8_t, kKeyBytes> random{};
  WipeOnExit wipe_random(random);
  auto drawn = fill_random(random.data(), random.size());
  if (!drawn.ok()) return drawn.error();
  std::string key;
  // Four groups of four characters plus three dashes make 19 characters.
  key.reserve(19);
  for (size_t i = 0; i < random.size(); ++i) {
    if (i == 4 || i == 8 || i == 12) key.push_back('-');
    // 256 is a multiple of 32, so each character is equally likely: byte 0xFF gives 31, the
    // character '9', and byte 8 gives 'J'.
    key.push_back(kAlphabet[random[i] % 32]);  // the upper three bits are dropped
  }
  return SecretString(std::move(key));
}

}  // namespace morvane::store
