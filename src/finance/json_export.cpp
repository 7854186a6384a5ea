/*
 * Writes the export object by hand with a small indenting writer rather than a generic JSON value,
 * so the order of the calls fixes the key order. Each member starts with item and is followed by
 * one value, or by an open/close pair. value_written then marks it done, so the next member gets
 * its comma.
 */
#include "finance/json_export.h"

#include "json/writer.h"

namespace morvane::finance {
namespace {

// Writes one object or list at a nesting level. Members are given in their final (sorted) order;
// the writer only lays them out.
class PrettyWriter {
 public:
  // Appends to the caller's string, which must outlive the writer.
  explicit PrettyWriter(std::string& out) : out_(out) {}

  void open(char bracket) {
    out_ += bracket;
    ++depth_;
    first_ = true;
  }
  // When nothing was written inside, first_ is still true, so no line break comes before the
  // bracket: an empty list comes out as "categories": [].
  void close(char bracket) {
    --depth_;
    if (!first_) {
      out_ += '\n';
      indent();
    }
    out_ += bracket;
    first_ = false;
  }
  // Starts a member ("key": ) or, with an empty key, a list element.
  void item(std::string_view key = {}) {
    // Every member after the first gets a comma, then each starts on a fresh line at the current
    // depth.
    if (!first_) out_ += ',';
    out_ += '\n';
    indent();
    if (!key.empty()) {
      json::write_string(out_, key);
      out_ += ": ";
    }
  }
  void value_written() { first_ = false; }

  void text(std::string_view key, std::string_view value) {
    item(key);
    json::write_string(out_, value);
    value_written();
  }
  void text_or_null(std::string_view key, const std::optional<std::string>& value) {
    if (!value) return null(key);
    text(key, *value);
  }
  void number(std::string_view key, double value) {
    item(key);
    json::write_double(out_, value);
    value_written();
  }
  void number_or_null(std::string_view key, const std::optional<double>& value) {
    if (!value) return null(key);
    number(key, *value);
  }
  void integer(std::string_view key, int64_t value) {
    item(key);
    json::write_int(out_, value);
    value_written();
  }
  void null(std::string_view key) {
    item(key);
    json::write_null(out_);
    value_written();
  }

 private:
  // Two spaces per level: depth 2 gives four spaces.
  void indent() { out_.append(static_cast<size_t>(depth_) * 2, ' '); }
  std::string& out_;
  int depth_ = 0;
  bool first_ = true;
};

// Each element is written as an object, its braces one level deeper than the list's brackets.
template <class T, class WriteOne>
void write_list(PrettyWriter& w, std::string_view key, const std::vector<T>& items, WriteOne&& write_one) {
  w.item(key);
  w.open('[');
  for (const T& element : items) {
    w.item();
    w.open('{');
    write_one(element);
    w.close('}');
  }
  w.close(']');
}

}  // namespace

// The members are called in ascending byte order of their keys, at the top level and inside each
// element; a new field must go in at its sorted place.
std::string json_export_text(const JsonExport& data) {
  std::string out;
  PrettyWriter w(out);
  w.open('{');
  w.text("app", "Morvane");
  write_list(w, "categories", data.categories, [&](const ExportCategory& c) {
    w.number_or_null("budget", c.budget);
    w.text("name", c.name);
  });
  w.text("exported_at", data.exported_at);
  write_list(w, "goals", data.goals, [&](const Goal& g) {
    w.text_or_null("category", g.category);
    w.number("current", g.current);
    w.text("deadline", g.deadline);
    w.integer("id", g.id);
    w.text("name", g.name);
    w.text_or_null("skip_months", g.skip_months);
    w.number("target", g.target);
  });
  write_list(w, "transactions", data.transactions, [&](const Tx& t) {
    w.number("amount", t.amount);
    w.text("category", t.category);
    w.text("date", t.date);
    w.text("desc", t.desc);
    w.integer("id", t.id);
    w.text("type", t.type);
  });
  w.text("version", "1.0");
  w.close('}');
  return out;
}

// Counts are the sizes of the three lists, in the order transactions, goals, categories.
std::string json_export_summary(const JsonExport& data) {
  return std::to_string(data.transactions.size()) + " Transaktionen, " + std::to_string(data.goals.size()) +
         " Ziele, " + std::to_string(data.categories.size()) + " Kategorien";
}

}  // namespace morvane::finance
