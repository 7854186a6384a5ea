// The module that links libxlsxwriter: its functions for the spreadsheet export.
#include "base/module.h"
#include "finance/xlsxwriter_library.h"

namespace {

const morvane::finance::XlsxwriterLibrary kXlsxwriter{
    &lxw_strerror,
    &workbook_new,
    &lxw_workbook_free,
    &workbook_close,
    &workbook_validate_sheet_name,
    &workbook_add_worksheet,
    &workbook_add_format,
    &format_set_bold,
    &format_set_num_format,
    &worksheet_write_boolean,
    &worksheet_write_number,
    &worksheet_write_string,
    &worksheet_set_column,
};

}  // namespace

MORVANE_MODULE_EXPORT(kXlsxwriter)
