// secret_string.h: a password or recovery key in memory. It owns its text and overwrites it with
// zeros when it is destroyed or moved from, so the secret does not linger in freed memory. It
// cannot be copied by accident; view() lends the text for the call that needs it.
#pragma once

#include <string>
#include <string_view>

namespace morvane {

class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string text) : text_(std::move(text)) {}
  explicit SecretString(std::string_view text) : text_(text) {}
  // Implicit from a literal only: a literal is no secret kept anywhere else. Texts are moved in
  // explicitly, so no copy is made by accident.
  SecretString(const char* text) : text_(text) {}
  SecretString(SecretString&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }
  SecretString& operator=(SecretString&& other) noexcept;
  SecretString(const SecretString&) = delete;
  SecretString& operator=(const SecretString&) = delete;
  ~SecretString() { wipe(); }

  std::string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }
  size_t size() const { return text_.size(); }

  friend bool operator==(const SecretString& a, std::string_view b) { return a.view() == b; }

 private:
  void wipe() noexcept;
  std::string text_;
};

}  // namespace morvane
