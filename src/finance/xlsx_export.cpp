#include "finance/xlsx_export.h"

#include <optional>

#include "base/replacement_file.h"
#include "base/utf8.h"
#include "finance/xlsxwriter_library.h"
#include "json/writer.h"

namespace morvane::finance {
namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "_x" and four hexadecimal digits and "_" at `i`: what a reader decodes into one character.
bool escape_at(std::string_view text, size_t i) {
  if (text.size() - i < 7 || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return false;
  for (size_t d = i + 2; d < i + 6; ++d) {
    if (!is_hex_digit(text[d])) return false;
  }
  return true;
}

// The characters XML 1.0 lets a document hold: tab, LF, CR, and U+0020 up to U+10FFFF but the
// surrogates and U+FFFE and U+FFFF. A part holding any other does not parse.
bool xml_allows(uint32_t cp) {
  return cp == '\t' || cp == '\n' || cp == '\r' || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

// CR LF and a lone CR become LF; what XML cannot carry, and a byte that starts no character, go.
std::string without_unwritable_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool after_cr = false;
  for_each_char(text, [&](std::string_view chars, std::optional<uint32_t> cp) {
    const bool lf_after_cr = after_cr && cp == uint32_t{'\n'};
    after_cr = cp == uint32_t{'\r'};
    if (lf_after_cr) return;
    if (cp == uint32_t{'\r'}) {
      out += '\n';
    } else if (cp && xml_allows(*cp)) {
      out += chars;
    }
  });
  return out;
}

constexpr const char* kUnwritableSheetName =
    "Worksheet name cannot contain control characters or the characters U+FFFE and U+FFFF.";

// The C0 controls, DEL and the C1 controls: Unicode's category Cc.
bool is_control_character(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// A worksheet name holds no control character (a reader would show it, or turn it into a space,
// in the sheet's tab) and nothing else XML cannot carry.
bool is_writable_sheet_name(std::string_view name) {
  bool writable = true;
  for_each_char(name, [&](std::string_view, std::optional<uint32_t> cp) {
    if (!cp || is_control_character(*cp) || !xml_allows(*cp)) writable = false;
  });
  return writable;
}

CommandError writer_error(const XlsxwriterLibrary& lxw, lxw_error error) { return CommandError{lxw.strerror(error)}; }

// The workbook until it is saved; freed unsaved on any failure before that.
class Workbook {
 public:
  Workbook(const XlsxwriterLibrary& lxw, const std::filesystem::path& file)
      : lxw_(lxw), book_(lxw.new_workbook(file.c_str())) {}
  ~Workbook() {
    if (book_ != nullptr) lxw_.free_workbook(book_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  lxw_workbook* get() const { return book_; }
  lxw_error save() {
    lxw_error error = lxw_.close_workbook(book_);  // frees the workbook whatever the outcome
    book_ = nullptr;
    return error;
  }

 private:
  const XlsxwriterLibrary& lxw_;
  lxw_workbook* book_;
};

// The cell's coordinates, unless they lie beyond the sheet (the writer's index types are narrower
// than the sizes of the lists, so the bounds are checked before any narrowing).
bool in_sheet(size_t row, size_t col) { return row < LXW_ROW_MAX && col < LXW_COL_MAX; }

lxw_error write_text(const XlsxwriterLibrary& lxw, lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col,
                     std::string_view text, lxw_format* format) {
  return lxw.write_string(sheet, row, col, xlsx_cell_text(text).c_str(), format);
}

lxw_error write_cell(const XlsxwriterLibrary& lxw, lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col,
                     const nlohmann::json& value, lxw_format* number_format) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return LXW_NO_ERROR;
    case nlohmann::json::value_t::boolean:
      return lxw.write_boolean(sheet, row, col, value.get<bool>(), nullptr);
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return lxw.write_number(sheet, row, col, value.get<double>(), number_format);
    case nlohmann::json::value_t::string:
      return write_text(lxw, sheet, row, col, value.get_ref<const std::string&>(), nullptr);
    default:
      return write_text(lxw, sheet, row, col, json::value_text(value), nullptr);
  }
}

}  // namespace

std::string xlsx_cell_text(std::string_view text) {
  const std::string clean = without_unwritable_characters(text);
  std::string out;
  out.reserve(clean.size());
  for (size_t i = 0; i < clean.size(); ++i) {
    if (escape_at(clean, i)) out += "_x005F";
    out += clean[i];
  }
  return out;
}

Result<uint64_t> export_xlsx(const std::string& path, const std::string& sheet, const std::vector<std::string>& headers,
                             const std::vector<std::vector<nlohmann::json>>& rows, const std::vector<double>& widths) {
  auto library = xlsxwriter_library();
  if (!library.ok()) return library.error();
  const XlsxwriterLibrary& lxw = **library;
  // The workbook is saved beside the target and replaces it only once it is whole; a target that
  // is not a regular file (a pipe, a device, a folder) is refused before anything is written.
  auto file = ReplacementFile::create(path);
  if (!file.ok()) return writer_error(lxw, LXW_ERROR_CREATING_XLSX_FILE);
  Workbook book(lxw, file->temp_path());
  if (book.get() == nullptr) return writer_error(lxw, LXW_ERROR_MEMORY_MALLOC_FAILED);

  if (sheet.empty()) return writer_error(lxw, LXW_ERROR_PARAMETER_VALIDATION);
  if (lxw_error e = lxw.validate_sheet_name(book.get(), sheet.c_str())) return writer_error(lxw, e);
  if (!is_writable_sheet_name(sheet)) return CommandError{kUnwritableSheetName};
  lxw_worksheet* ws = lxw.add_worksheet(book.get(), sheet.c_str());
  if (ws == nullptr) return writer_error(lxw, LXW_ERROR_PARAMETER_VALIDATION);

  lxw_format* header_format = lxw.add_format(book.get());
  lxw_format* number_format = lxw.add_format(book.get());
  if (header_format == nullptr || number_format == nullptr) return writer_error(lxw, LXW_ERROR_MEMORY_MALLOC_FAILED);
  lxw.set_bold(header_format);
  lxw.set_num_format(number_format, "#,##0.00");

  for (size_t col = 0; col < headers.size(); ++col) {
    if (!in_sheet(0, col)) return writer_error(lxw, LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    if (lxw_error e = write_text(lxw, ws, 0, static_cast<lxw_col_t>(col), headers[col], header_format))
      return writer_error(lxw, e);
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t col = 0; col < rows[r].size(); ++col) {
      if (!in_sheet(r + 1, col)) return writer_error(lxw, LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
      if (lxw_error e = write_cell(lxw, ws, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(col), rows[r][col],
                                   number_format))
        return writer_error(lxw, e);
    }
  }
  for (size_t col = 0; col < widths.size(); ++col) {
    if (!in_sheet(0, col)) return writer_error(lxw, LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    auto c = static_cast<lxw_col_t>(col);
    if (lxw_error e = lxw.set_column(ws, c, c, widths[col], nullptr)) return writer_error(lxw, e);
  }

  if (lxw_error e = book.save()) return writer_error(lxw, e);
  if (!file->commit().ok()) return writer_error(lxw, LXW_ERROR_CREATING_XLSX_FILE);
  return static_cast<uint64_t>(rows.size());
}

}  // namespace morvane::finance
