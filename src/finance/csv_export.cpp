#include "finance/csv_export.h"

#include <charconv>

namespace morvane::finance {
namespace {

constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

void append_plain_field(std::string& out, std::string_view text) {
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
}

void append_text_field(std::string& out, std::string_view text) {
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) out += '\'';
  append_plain_field(out, text);
}

}  // namespace

std::string csv_amount_text(double amount, std::string_view type) {
  std::string out = type == "out" ? "-" : "";
  char buf[400];  // the largest double has 309 integer digits
  auto res = std::to_chars(buf, buf + sizeof buf, amount, std::chars_format::fixed, 2);
  for (const char* p = buf; p != res.ptr; ++p) out += *p == '.' ? ',' : *p;
  return out;
}

std::string csv_export_text(const std::vector<Tx>& rows) {
  std::string out(kCsvHeader);
  for (const Tx& tx : rows) {
    append_plain_field(out, tx.date);
    out += ';';
    append_text_field(out, tx.desc);
    out += ';';
    append_text_field(out, tx.category);
    out += ';';
    out += csv_amount_text(tx.amount, tx.type);
    out += ';';
    append_plain_field(out, tx.type);
    out += '\n';
  }
  return out;
}

}  // namespace morvane::finance
