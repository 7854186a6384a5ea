/*
 * Turns a model's JSON answer into import rows. Each array element that is an object with a date
 * of at least ten characters and a positive amount becomes a row. Its description is collapsed and
 * shortened, and its type is in or out. The rows are wrapped in a parse result with an unknown
 * saldo and serialized to JSON text.
 */
#include "assistant/llm_import_standin.h"

#include "base/unicode_space.h"
#include "base/utf8.h"
#include "json/value_readers.h"
#include "json/value_writer.h"
#include "net/json_body.h"

namespace morvane::import {
namespace {

constexpr std::string_view kNotJson = "LLM-Antwort ist kein gültiges JSON: ";

bool is_in_type(std::string_view type) {
  std::string_view trimmed = trim_unicode_space(type);
  // True only for "in" in any letter case after trimming; every other type becomes out.
  return trimmed.size() == 2 && (trimmed[0] == 'i' || trimmed[0] == 'I') && (trimmed[1] == 'n' || trimmed[1] == 'N');
}

}  // namespace

std::string compact_desc(std::string_view text) {
  std::string joined;
  size_t count = 0;  // characters in `joined`
  bool blank = false;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    size_t length = utf8_sequence_length(text, i, &cp);
    bool space = length != 0 && is_unicode_white_space(cp);
    // A byte that starts no valid UTF-8 sequence counts as one character and is copied as it is.
    if (length == 0) length = 1;  // not UTF-8: one character of its own
    if (space) {
      // Runs of white space become one space, and leading and trailing ones vanish, because a
      // blank is set only after text and written only before more text.
      blank = !joined.empty();
      i += length;
      continue;
    }
    if (blank) {
      joined += ' ';
      ++count;
      blank = false;
    }
    joined.append(text, i, length);
    ++count;
    i += length;
  }
  // The length counts characters, not bytes, so an 81-character description is cut to its first 77
  // plus "...", 80 in all.
  if (count <= 80) return joined;
  std::string out;
  size_t taken = 0;
  for (size_t i = 0; i < joined.size() && taken < 77; ++taken) {
    size_t length = utf8_sequence_length(joined, i);
    if (length == 0) length = 1;
    out.append(joined, i, length);
    i += length;
  }
  return out + "...";
}

Result<std::vector<ParsedRow>> parse_llm_answer(std::string_view text) {
  auto parsed = net::parse_json_body(text);
  if (!parsed.ok()) return CommandError{std::string(kNotJson) + parsed.error().text};
  if (!parsed->is_array())
    return CommandError{std::string(kNotJson) + json::invalid_type(*parsed, json::kWantSequence).text};
  std::vector<ParsedRow> rows;
  for (const nlohmann::json& element : *parsed) {
    if (!element.is_object()) continue;
    auto member = [&](const char* key) -> const nlohmann::json* {
      auto it = element.find(key);
      return it == element.end() ? nullptr : &*it;
    };
    const nlohmann::json* date = member("date");
    const nlohmann::json* desc = member("desc");
    const nlohmann::json* amount = member("amount");
    const nlohmann::json* type = member("type");
    ParsedRow row;
    row.date = date && date->is_string() ? date->get<std::string>() : "";
    row.amount = amount && amount->is_number() ? amount->get<double>() : 0.0;
    // A missing date or a zero, negative or non-number amount drops the element without an error.
    if (row.date.size() < 10 || !(row.amount > 0)) continue;
    row.desc = compact_desc(desc && desc->is_string() ? desc->get_ref<const std::string&>() : "Buchung");
    row.type = type && type->is_string() && is_in_type(type->get_ref<const std::string&>()) ? "in" : "out";
    row.raw = "LLM-extrahiert";
    rows.push_back(std::move(row));
  }
  return rows;
}

PdfParseResult finish_item_result(std::string_view /*text*/, std::vector<ParsedRow> rows) {
  PdfParseResult result;
  result.items = std::move(rows);
  result.saldo = "unknown";
  return result;
}

std::string serialize_parse_result(const PdfParseResult& result) { return json::json_text(result); }

}  // namespace morvane::import
