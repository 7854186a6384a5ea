#include "base/secret_string.h"

#include <string.h>

namespace morvane {

SecretString& SecretString::operator=(SecretString&& other) noexcept {
  if (this != &other) {
    wipe();
    text_ = std::move(other.text_);
    other.wipe();
  }
  return *this;
}

void SecretString::wipe() noexcept {
  // The whole buffer, not only the current text: a shorter text may have replaced a longer one,
  // and a moved-from short text keeps its bytes in the string's own storage.
  text_.resize(text_.capacity());
  explicit_bzero(text_.data(), text_.size());
  text_.clear();
}

}  // namespace morvane
