/*
 * Tests export_xlsx, which writes one worksheet from headers, JSON rows and column widths and
 * returns how many data rows it wrote, and xlsx_cell_text, which turns a string into the text a
 * cell stores. A successful export leaves one ZIP file at the target path and nothing else in the
 * folder. A failed export returns the writer's own error text and leaves any earlier file
 * unchanged. With test hooks built in, a hook sees the temporary workbook just before it replaces
 * the target, so its file mode can be checked.
 */
#include "finance/xlsx_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "base/replacement_file.h"
#include "base/test_build.h"
#include "support/special_file.h"
#include "support/temp_dir.h"

namespace morvane::finance {
namespace {

using Json = nlohmann::json;
using testing_support::entries_in;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Every XLSX workbook is a ZIP archive, so a file that starts with the ZIP signature shows a real
// workbook was written rather than the old content.
bool is_zip(const std::filesystem::path& path) { return read_file(path).rfind("PK\x03\x04", 0) == 0; }

TEST(ExportXlsx, WritesTheWorkbookAndCountsRows) {
  TempDir dir;
  auto path = (dir / "export.xlsx").string();
  // The cells mix strings, numbers, null, a bool, an array and an object. The second row is longer
  // than the two headers, and there are three widths for two headers, so none of these lengths has
  // to match.
  std::vector<std::vector<Json>> rows = {{Json("2024-03-01"), Json(1234.5), Json(nullptr), Json(true)},
                                         {Json(7), Json::array({1, 2}), Json{{"b", 1}, {"a", 2}}}};
  auto result = export_xlsx(path, "Transaktionen", {"Datum", "Betrag"}, rows, {12, 20.5, 8});
  ASSERT_TRUE(result.ok()) << result.error().text;
  // The count covers only the data rows (here 2); the header row is not counted.
  EXPECT_EQ(*result, 2u);
  EXPECT_TRUE(is_zip(path));
  // A single entry in the folder means no temporary file is left behind next to the workbook.
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

// One row of the xlsx_cell_text table: the test name, the text passed in, and the text expected
// back.
struct TextCase {
  const char* name;
  std::string sent;
  const char* stored;
};

// The CR-CR-LF case shows that a lone CR becomes LF before the following CRLF does, giving two
// breaks. The dropped-character case shows that escaping runs after dropping, so an escape formed
// by removing a character is still escaped.
const TextCase kTextCases[] = {
    {"crlf_and_lone_cr_become_lf", "Zeile eins\r\nZeile zwei\rZeile drei\r", "Zeile eins\nZeile zwei\nZeile drei\n"},
    {"cr_cr_lf_is_two_line_breaks", "a\r\r\nb", "a\n\nb"},
    {"other_control_characters_are_dropped", "\vSteuerzeichen\a\x1f\x01", "Steuerzeichen"},
    {"a_nul_drops_and_the_rest_stays", std::string("vor\0nach", 8), "vornach"},
    {"tab_lf_and_del_stay", "a\tb\nc\x7f", "a\tb\nc\x7f"},
    {"an_escape_of_the_text_is_escaped", "_x000D_ und _x005f_", "_x005F_x000D_ und _x005F_x005f_"},
    {"an_escape_made_by_a_dropped_character_is_escaped", "_x00\a0D_", "_x005F_x000D_"},
    {"near_escapes_stay", "_x00D_ _X000D_ _x000G_ x000D_ _x000D", "_x00D_ _X000D_ _x000G_ x000D_ _x000D"},
    {"other_text_is_unchanged", "Café \"Zur Post\" ; € 💶", "Café \"Zur Post\" ; € 💶"},
    {"u_fffe_and_u_ffff_are_dropped",
     "a\xEF\xBF\xBE"
     "b\xEF\xBF\xBF"
     "c",
     "abc"},
    {"other_characters_xml_allows_stay", "\xEF\xB7\x90 \xEF\xBF\xBD \xF4\x8F\xBF\xBF \xED\x9F\xBF \xEE\x80\x80",
     "\xEF\xB7\x90 \xEF\xBF\xBD \xF4\x8F\xBF\xBF \xED\x9F\xBF \xEE\x80\x80"},
    {"bytes_that_start_no_character_are_dropped",
     "a\xFF"
     "b\xED\xA0\x80"
     "c\xC3",
     "abc"},
};

class XlsxText : public testing::TestWithParam<TextCase> {};
// Each table row runs as its own test, named after its name field.
TEST_P(XlsxText, MatchesTable) { EXPECT_EQ(xlsx_cell_text(GetParam().sent), GetParam().stored); }
INSTANTIATE_TEST_SUITE_P(All, XlsxText, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No headers, no rows and no widths still yield a valid workbook with a row count of 0.
TEST(ExportXlsx, EmptyTablesStillMakeAFile) {
  TempDir dir;
  auto path = (dir / "leer.xlsx").string();
  auto result = export_xlsx(path, "S", {}, {}, {});
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(*result, 0u);
  EXPECT_TRUE(is_zip(path));
}

// A target that already exists is overwritten by the workbook, not refused.
TEST(ExportXlsx, ReplacesAnExistingFile) {
  TempDir dir;
  auto path = dir / "export.xlsx";
  write_file(path, "alt");
  ASSERT_TRUE(export_xlsx(path.string(), "S", {"A"}, {}, {}).ok());
  EXPECT_TRUE(is_zip(path));
}

// One refused export: the sheet name, headers, rows and widths passed in, and the exact error text
// expected back.
struct FailureCase {
  const char* name;
  std::string sheet;
  std::vector<std::string> headers;
  std::vector<std::vector<Json>> rows;
  std::vector<double> widths;
  const char* error;
};

// Control characters, U+FFFE, U+FFFF and bytes that start no character in a sheet name all give
// this one text.
constexpr const char* kUnwritableName =
    "Worksheet name cannot contain control characters or the characters U+FFFE and U+FFFF.";

// The cases cover a 32-character name, where 31 passes (see below), an empty name that gets only a
// generic validation text, a header of 32768 characters, a row of 16385 cells and 70000 widths.
// The last two go past the last column and give the same range error.
const FailureCase kFailureCases[] = {
    {"name_of_32_characters",
     std::string(32, 'x'),
     {},
     {},
     {},
     "Worksheet name exceeds Excel's limit of 31 characters."},
    {"name_with_a_colon", "a:b", {}, {}, {}, "Worksheet name cannot contain invalid characters: '[ ] : * ? / \\'"},
    {"name_starting_with_an_apostrophe", "'a", {}, {}, {}, "Worksheet name cannot start or end with an apostrophe."},
    {"empty_name", "", {}, {}, {}, "Function parameter validation error."},
    {"name_with_a_control_character",
     "a\x01"
     "b",
     {},
     {},
     {},
     kUnwritableName},
    {"name_with_a_tab", "a\tb", {}, {}, {}, kUnwritableName},
    {"name_with_del", "Buch\x7Fungen", {}, {}, {}, kUnwritableName},
    {"name_with_the_first_c1_control", "a\xC2\x80", {}, {}, {}, kUnwritableName},
    {"name_with_the_last_c1_control",
     "\xC2\x9F"
     "b",
     {},
     {},
     {},
     kUnwritableName},
    {"name_with_u_fffe", "Buchungen\xEF\xBF\xBE", {}, {}, {}, kUnwritableName},
    {"name_with_u_ffff", "\xEF\xBF\xBF", {}, {}, {}, kUnwritableName},
    {"name_with_a_byte_that_starts_no_character", "a\xFF", {}, {}, {}, kUnwritableName},
    {"text_above_32767_characters",
     "S",
     {std::string(32768, 'a')},
     {},
     {},
     "String exceeds Excel's limit of 32,767 characters."},
    {"cell_beyond_the_last_column",
     "S",
     {},
     {std::vector<Json>(16385, Json(1))},
     {},
     "Worksheet row or column index out of range."},
    {"width_beyond_the_last_column",
     "S",
     {},
     {},
     std::vector<double>(70000, 1.0),
     "Worksheet row or column index out of range."},
};

class XlsxFailure : public testing::TestWithParam<FailureCase> {};
// Every failure must leave the old content "alt" in place and the folder holding only that one
// file.
TEST_P(XlsxFailure, ReturnsTheWriterTextAndKeepsTheOldFile) {
  TempDir dir;
  auto path = dir / "export.xlsx";
  write_file(path, "alt");
  const FailureCase& c = GetParam();
  auto result = export_xlsx(path.string(), c.sheet, c.headers, c.rows, c.widths);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text, c.error);
  EXPECT_EQ(read_file(path), "alt");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}
INSTANTIATE_TEST_SUITE_P(All, XlsxFailure, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 31 characters is the longest name the writer accepts; one more fails in the table above.
TEST(ExportXlsx, NameOf31CharactersIsAccepted) {
  TempDir dir;
  EXPECT_TRUE(export_xlsx((dir / "a.xlsx").string(), std::string(31, 'x'), {}, {}, {}).ok());
}

// The characters on either side of the control characters still name a sheet.
TEST(ExportXlsx, NamesBesideTheControlCharactersAreAccepted) {
  for (const char* name : {"a~b",
                           "a\xC2\xA0"
                           "b",
                           "B\xC3\xBCro"}) {
    TempDir dir;
    auto result = export_xlsx((dir / "a.xlsx").string(), name, {}, {}, {});
    EXPECT_TRUE(result.ok()) << name << ": " << result.error().text;
  }
}

// The parent folder does not exist, so the writer cannot create its file. Its text is returned and
// nothing is created, not even the temporary file.
TEST(ExportXlsx, MissingFolderFailsAndWritesNothing) {
  TempDir dir;
  auto result = export_xlsx((dir / "fehlt" / "a.xlsx").string(), "S", {}, {}, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text, "Error creating output xlsx file. Usually a permissions error.");
  EXPECT_EQ(entries_in(dir.path()), 0u);
}

#ifdef MORVANE_TEST_HOOKS
// Returns only the permission bits, or 07777 when stat fails, a mode that no check below expects.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

// The XLSX writer opens the new file by name and writes it whole; with no umask at all, a file it
// made anew would be readable by everyone. What it leaves is the owner's alone until it replaces
// the target, whose mode it then takes (a new target: what the umask gives).
TEST(ExportXlsx, TheWorkbookIsTheOwnersAloneUntilItReplacesTheTarget) {
  // First runs against an existing target with mode 0640, then against no target at all.
  for (const std::optional<mode_t> existing : {std::optional<mode_t>(0640), std::optional<mode_t>()}) {
    TempDir dir;
    const auto path = dir / "export.xlsx";
    if (existing) {
      write_file(path, "alt");
      ASSERT_EQ(::chmod(path.c_str(), *existing), 0);
    }
    std::vector<mode_t> written;
    // The hook records the mode of the temporary workbook just before it replaces the target.
    on_commit_for_testing([&](const std::filesystem::path& temp) { written.push_back(mode_of(temp)); });
    // A zero umask masks nothing, so any narrowing to 0600 must come from the exporter itself; the
    // mask is restored right after.
    const mode_t saved_mask = ::umask(0);
    auto result = export_xlsx(path.string(), "S", {"A"}, {{Json(1)}}, {});
    ::umask(saved_mask);
    on_commit_for_testing({});
    ASSERT_TRUE(result.ok()) << result.error().text;
    // Exactly one commit happens, and the workbook is 0600 at that moment.
    EXPECT_EQ(written, std::vector<mode_t>{0600});
    EXPECT_TRUE(is_zip(path));
    // An existing target keeps 0640; a new one gets 0666, which is what a zero umask gives.
    EXPECT_EQ(mode_of(path), existing.value_or(0666));
  }
}
#endif

}  // namespace
}  // namespace morvane::finance
