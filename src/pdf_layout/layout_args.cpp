/*
 * Reads layout pages, rows and cells from JSON, each record either as an object keyed by field
 * name or as a positional array. Each reader fills a default-constructed record through assign and
 * returns at the first error. List readers hand each element to the matching record reader through
 * json::read_list. Error texts come from too_short, too_long and missing, in fixed formats.
 */
#include "pdf_layout/layout_args.h"

#include <string>
#include <string_view>

#include "json/value_readers.h"

namespace morvane::pdf_layout {
namespace {

namespace j = morvane::json;

// The field is overwritten only on success. On failure the read's error is passed up and the field
// keeps its old value.
template <class T>
Result<void> assign(Result<T> read, T& field) {
  if (!read.ok()) return read.error();
  field = std::move(read).value();
  return success();
}

// The length reported is whatever the caller passes. read_layout_row always passes 3, while
// read_layout_cell passes the actual size.
CommandError too_short(size_t length, std::string_view expected) {
  return CommandError{"invalid length " + std::to_string(length) + ", expected " + std::string(expected)};
}

CommandError too_long(size_t length) {
  return CommandError{"invalid length " + std::to_string(length) + ", expected fewer elements in array"};
}

CommandError missing(std::string_view key) { return CommandError{"missing field `" + std::string(key) + "`"}; }

Result<std::vector<LayoutRow>> read_rows(const nlohmann::json& value) { return j::read_list(value, read_layout_row); }
Result<std::vector<LayoutCell>> read_cells(const nlohmann::json& value) {
  return j::read_list(value, read_layout_cell);
}

}  // namespace

Result<std::vector<LayoutPage>> read_layout_pages(const nlohmann::json& value) {
  return j::read_list(value, read_layout_page);
}

Result<LayoutPage> read_layout_page(const nlohmann::json& value) {
  LayoutPage page;
  if (value.is_array()) {
    if (value.empty()) return too_short(0, "struct LayoutPage with 1 element");
    // The rows are read before the size check, so an error inside them is reported ahead of
    // too_long.
    if (auto r = assign(read_rows(value[0]), page.rows); !r.ok()) return r.error();
    if (value.size() > 1) return too_long(value.size());
    return page;
  }
  if (!value.is_object()) return j::invalid_type(value, "struct LayoutPage");
  auto rows = value.find("rows");
  if (rows == value.end()) return missing("rows");
  if (auto r = assign(read_rows(*rows), page.rows); !r.ok()) return r.error();
  return page;
}

Result<LayoutRow> read_layout_row(const nlohmann::json& value) {
  LayoutRow row;
  if (value.is_array()) {
    // The first three positions may be missing at the end of a short array; `cells` may not, so
    // a short array is always reported at position 3.
    if (value.size() > 0)
      if (auto r = assign(j::read_f64(value[0]), row.y); !r.ok()) return r.error();
    if (value.size() > 1)
      if (auto r = assign(j::read_f64(value[1]), row.h); !r.ok()) return r.error();
    if (value.size() > 2)
      if (auto r = assign(j::read_bool(value[2]), row.gap); !r.ok()) return r.error();
    if (value.size() < 4) return too_short(3, "struct LayoutRow with 4 elements");
    if (auto r = assign(read_cells(value[3]), row.cells); !r.ok()) return r.error();
    // too_long reports the real size, e.g. "invalid length 5, expected fewer elements in array".
    if (value.size() > 4) return too_long(value.size());
    return row;
  }
  if (!value.is_object()) return j::invalid_type(value, "struct LayoutRow");
  // Keys in ascending byte order, as the parsed object holds them: the first value that does not
  // fit decides, then the missing `cells`.
  bool has_cells = false;
  // Unknown keys leave r successful and are ignored. A missing `cells` is reported only after
  // every present field was read without error.
  for (auto it = value.begin(); it != value.end(); ++it) {
    Result<void> r = success();
    if (it.key() == "cells") {
      r = assign(read_cells(it.value()), row.cells);
      has_cells = true;
    } else if (it.key() == "gap") {
      r = assign(j::read_bool(it.value()), row.gap);
    } else if (it.key() == "h") {
      r = assign(j::read_f64(it.value()), row.h);
    } else if (it.key() == "y") {
      r = assign(j::read_f64(it.value()), row.y);
    }
    if (!r.ok()) return r.error();
  }
  if (!has_cells) return missing("cells");
  return row;
}

Result<LayoutCell> read_layout_cell(const nlohmann::json& value) {
  LayoutCell cell;
  if (value.is_array()) {
    if (value.size() > 0)
      if (auto r = assign(j::read_string(value[0]), cell.t); !r.ok()) return r.error();
    if (value.size() > 1)
      if (auto r = assign(j::read_f64(value[1]), cell.x0); !r.ok()) return r.error();
    // A short cell array reports its own size, e.g. ["a", 1.0] gives "invalid length 2, expected
    // struct LayoutCell with 3 elements". A non-string first element is reported before that.
    if (value.size() < 3) return too_short(value.size(), "struct LayoutCell with 3 elements");
    if (auto r = assign(j::read_f64(value[2]), cell.x1); !r.ok()) return r.error();
    if (value.size() > 3) return too_long(value.size());
    return cell;
  }
  if (!value.is_object()) return j::invalid_type(value, "struct LayoutCell");
  bool has_t = false, has_x0 = false, has_x1 = false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    Result<void> r = success();
    if (it.key() == "t") {
      r = assign(j::read_string(it.value()), cell.t);
      has_t = true;
    } else if (it.key() == "x0") {
      r = assign(j::read_f64(it.value()), cell.x0);
      has_x0 = true;
    } else if (it.key() == "x1") {
      r = assign(j::read_f64(it.value()), cell.x1);
      has_x1 = true;
    }
    if (!r.ok()) return r.error();
  }
  // Missing fields are checked in the fixed order t, x0, x1, only after all present fields were
  // read.
  if (!has_t) return missing("t");
  if (!has_x0) return missing("x0");
  if (!has_x1) return missing("x1");
  return cell;
}

}  // namespace morvane::pdf_layout
