#include "finance/csv_export.h"

#include <charconv>

namespace morvane::finance {
namespace {

constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

// The text on one line with no separator in it, so that only a double quote is left for a CSV
// reader to misread.
std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ';' || c == '\r' || c == '\n') {
      out += ' ';
    } else if (c == '\xE2' && (text.substr(i, 3) == kLineSeparator || text.substr(i, 3) == kParagraphSeparator)) {
      out += ' ';
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// A reader takes a field that begins with a double quote as quoted and reads on to the next lone
// quote, rows beyond; quoting every field that holds one keeps each text whole, wherever it is.
void append_field(std::string& out, std::string_view field) {
  if (field.find('"') == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_text_field(std::string& out, std::string_view text) {
  bool formula = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
  append_field(out, (formula ? "'" : "") + one_line(text));
}

}  // namespace

std::string csv_amount_text(double amount, std::string_view type) {
  const double effect = type == "out" ? -amount : amount;
  char buf[400];  // the largest double has 309 integer digits
  auto res = std::to_chars(buf, buf + sizeof buf, effect, std::chars_format::fixed, 2);
  std::string out(buf, res.ptr);
  for (char& c : out) {
    if (c == '.') c = ',';
  }
  return out;
}

std::string csv_export_text(const std::vector<Tx>& rows) {
  std::string out(kCsvHeader);
  for (const Tx& tx : rows) {
    append_field(out, one_line(tx.date));
    out += ';';
    append_text_field(out, tx.desc);
    out += ';';
    append_text_field(out, tx.category);
    out += ';';
    out += csv_amount_text(tx.amount, tx.type);
    out += ';';
    append_field(out, one_line(tx.type));
    out += '\n';
  }
  return out;
}

}  // namespace morvane::finance
