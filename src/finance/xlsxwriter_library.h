// xlsxwriter_library.h: the functions of libxlsxwriter that the spreadsheet export calls, handed
// out by the module that links it (finance/module/xlsxwriter_module.cpp) and loaded with the
// first export (base/module.h).
#pragma once

#include <xlsxwriter.h>

#include "base/result.h"

namespace morvane::finance {

struct XlsxwriterLibrary {
  decltype(&lxw_strerror) strerror;
  decltype(&workbook_new) new_workbook;
  decltype(&lxw_workbook_free) free_workbook;
  decltype(&workbook_close) close_workbook;
  decltype(&workbook_validate_sheet_name) validate_sheet_name;
  decltype(&workbook_add_worksheet) add_worksheet;
  decltype(&workbook_add_format) add_format;
  decltype(&format_set_bold) set_bold;
  decltype(&format_set_num_format) set_num_format;
  decltype(&worksheet_write_boolean) write_boolean;
  decltype(&worksheet_write_number) write_number;
  decltype(&worksheet_write_string) write_string;
  decltype(&worksheet_set_column) set_column;
};

// Loaded once; fails when the module cannot be loaded.
Result<const XlsxwriterLibrary*> xlsxwriter_library();

}  // namespace morvane::finance
