/*
 * Reads a language model's bookings array with a streaming JSON reader and builds the import
 * result against the statement text. Array elements that are no objects are skipped; inside
 * objects, unknown keys and values of the wrong kind are skipped too, so only text that is not one
 * well-formed JSON array fails. Elements without a usable date and amount are dropped.
 */
#include "import/statement/llm_answer.h"

#include <optional>
#include <string>

#include "json/text_reader.h"
#include "json/value_readers.h"
#include "pdf_generic/account_key.h"
#include "pdf_generic/balance.h"
#include "pdf_generic/statement_text.h"
#include "pdf_generic/unicode_text.h"

namespace morvane::import {
namespace {

constexpr std::string_view kNotJson = "LLM-Antwort ist kein gültiges JSON: ";

// Defaults stand for absent keys: no date and amount 0 drop the element, no description becomes
// "Buchung", no type means out.
struct Element {
  std::string date;
  std::optional<std::string> desc;
  double amount = 0;
  std::string type = "out";
};

// A string value, or the value skipped when it is of another kind.
bool read_string_or_skip(json::TextReader& reader, std::string& out, bool& taken) {
  // `taken` tells the caller whether a string was read or a value of another kind skipped.
  taken = reader.peek() == '"';
  return taken ? reader.read_string(out) : reader.skip_value();
}

bool read_object(json::TextReader& reader, Element& element) {
  reader.take();  // '{'
  std::string key;
  for (bool first = true, more = true;; first = false) {
    if (!reader.next_key(first, more, key)) return false;
    // `more` false means the closing brace ended the object.
    if (!more) return true;
    if (!reader.take_colon()) return false;
    bool taken = false;
    std::string text;
    if (key == "date") {
      if (!read_string_or_skip(reader, text, taken)) return false;
      // A date that is no string clears an earlier one; with duplicate keys the last value wins.
      element.date = taken ? text : "";
    } else if (key == "desc") {
      if (!read_string_or_skip(reader, text, taken)) return false;
      element.desc = taken ? std::optional<std::string>(text) : std::nullopt;
    } else if (key == "type") {
      if (!read_string_or_skip(reader, text, taken)) return false;
      element.type = taken ? text : "out";
    } else if (key == "amount") {
      int c = reader.peek();
      // Only a value that starts like a number is read as one; a string or null leaves amount 0,
      // which drops the element.
      if (c == '-' || (c >= '0' && c <= '9')) {
        if (!reader.read_f64(element.amount)) return false;
      } else {
        element.amount = 0;
        if (!reader.skip_value()) return false;
      }
    } else if (!reader.skip_value()) {
      return false;
    }
  }
}

bool is_in(std::string_view type) {
  std::string_view t = pdf_generic::trim(type);
  // After trimming, "in" in any case counts as in: " IN " is in, "credit" is out.
  return t.size() == 2 && (t[0] == 'i' || t[0] == 'I') && (t[1] == 'n' || t[1] == 'N');
}

}  // namespace

Result<std::vector<ParsedRow>> parse_llm_answer(std::string_view answer) {
  json::TextReader reader(answer);
  std::vector<ParsedRow> rows;
  auto failed = [&]() { return CommandError{std::string(kNotJson) + json::json_error_text(reader.error())}; };
  if (reader.peek() != '[') {
    reader.fail_invalid_type(json::kWantSequence);
    return failed();
  }
  reader.take();
  for (bool first = true, more = true;; first = false) {
    if (!reader.next_element(first, more)) return failed();
    if (!more) break;
    if (reader.peek() != '{') {
      if (!reader.skip_value()) return failed();
      continue;
    }
    Element element;
    if (!read_object(reader, element)) return failed();
    // The negated comparison also drops a NaN amount.
    if (element.date.size() < 10 || !(element.amount > 0)) continue;
    rows.push_back(ParsedRow{element.date, pdf_generic::compact_desc(element.desc.value_or("Buchung")), element.amount,
                             is_in(element.type) ? "in" : "out", "LLM-extrahiert"});
  }
  // Content after the closing bracket fails the whole answer, even when rows were read.
  if (!reader.finish()) return failed();
  return rows;
}

PdfParseResult finish_item_result(std::string_view statement_text, std::vector<ParsedRow> rows) {
  PdfParseResult result;
  // The status is taken from the rows before they move into the result.
  result.saldo = pdf_generic::status_of(statement_text, rows);
  result.items = std::move(rows);
  result.account_key = pdf_generic::find_account_key(statement_text);
  return result;
}

}  // namespace morvane::import
