// object_writer.h: writes one JSON object entry by entry, with its separators. Compact form:
// {"k":v,"k":v}. Pretty form (two spaces per level, "key": value, every entry on its own line)
// when constructed with the object's level, 0 for the outermost; only profiles.json uses it.
// Values are written by the caller into the text that key() returns, or as ready JSON text.
#pragma once

#include <string>
#include <string_view>

#include "json/writer.h"

namespace morvane::json {

class ObjectWriter {
 public:
  struct Pretty {
    int level = 0;
  };

  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ObjectWriter(std::string& out, Pretty pretty) : out_(out), pretty_(true), level_(pretty.level) { out_ += '{'; }
  ~ObjectWriter() {
    if (pretty_ && !first_) {
      out_ += '\n';
      indent(out_, level_);
    }
    out_ += '}';
  }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  // Starts an entry and returns the text to write its value into.
  std::string& key(std::string_view key) {
    if (pretty_) {
      out_ += first_ ? "\n" : ",\n";
      indent(out_, level_ + 1);
    } else if (!first_) {
      out_ += ',';
    }
    first_ = false;
    write_string(out_, key);
    out_ += pretty_ ? ": " : ":";
    return out_;
  }
  // An entry whose value is already JSON text (a command's reply, an event's payload).
  void raw(std::string_view key, std::string_view json_text) { this->key(key) += json_text; }
  void string(std::string_view key, std::string_view value) { write_string(this->key(key), value); }

  // The level of this object's entries, for values that are themselves pretty.
  int entry_level() const { return level_ + 1; }

  static void indent(std::string& out, int level) { out.append(static_cast<size_t>(level) * 2, ' '); }

 private:
  std::string& out_;
  bool pretty_ = false;
  int level_ = 0;
  bool first_ = true;
};

}  // namespace morvane::json
