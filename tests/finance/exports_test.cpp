/*
 * Runs the CSV, JSON and XLSX exports against a device, a named pipe, a socket and a folder, and
 * checks each refusal: the error text, an unchanged target and no new entries. The FinanceDb
 * fixture supplies a database holding one transaction so the CSV and JSON exports have a row to
 * write; the XLSX case writes a fixed sheet and ignores the connection.
 */
#include "finance/exports.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "db_fixture.h"
#include "finance/xlsx_export.h"
#include "support/special_file.h"

namespace morvane::finance {
namespace {

using testing_support::entries_in;
using testing_support::identity_of;
using testing_support::make_special_file;
using testing_support::SpecialKind;

constexpr const char* kXlsxWriteFailure = "Error creating output xlsx file. Usually a permissions error.";

struct Export {
  const char* name;
  // Wraps each export in one signature taking the connection and the target path.
  std::function<Result<void>(store::Connection&, const std::string& path)> run;
  bool writer_text;  // fails with the XLSX writer's text rather than the write message
};
// Gives gtest a readable name for the parameter in failure output.
void PrintTo(const Export& e, std::ostream* os) { *os << e.name; }
// Only whether the export failed, and how, matters here.
template <class T>
Result<void> outcome(const Result<T>& result) {
  // Keeps only the error of any Result<T>; a success becomes an empty success.
  if (!result.ok()) return result.error();
  return success();
}
const Export kExports[] = {
    {"csv", [](store::Connection& c, const std::string& p) { return outcome(export_csv(c, p)); }, false},
    {"json", [](store::Connection& c, const std::string& p) { return outcome(export_json(c, p)); }, false},
    {"xlsx",
     [](store::Connection&, const std::string& p) {
       // A one-column sheet with one header and one row; the connection is not used.
       return outcome(export_xlsx(p, "Transaktionen", {"Datum"}, {{nlohmann::json("2024-03-01")}}, {12}));
     },
     true},
};

struct Target {
  const char* name;
  SpecialKind kind;
  const char* system_text;
};
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
// Device, pipe and socket are rejected with a text of the program's own, without an os error
// number; a folder gives the system's text.
const Target kTargets[] = {
    {"device", SpecialKind::kDevice, "Not a regular file"},
    {"named_pipe", SpecialKind::kFifo, "Not a regular file"},
    {"socket", SpecialKind::kSocket, "Not a regular file"},
    {"folder", SpecialKind::kFolder, "Is a directory (os error 21)"},
};

class ExportToSpecialFile : public testing_db::FinanceDb,
                            public ::testing::WithParamInterface<std::tuple<Export, Target>> {};

// Nothing but a regular file is replaced: the export fails with its write-failure text, without
// waiting on a pipe, and leaves the target as it was with nothing beside it.
TEST_P(ExportToSpecialFile, IsRefusedAndTheTargetIsLeftAlone) {
  const auto& [exporter, target_case] = GetParam();
  exec("INSERT INTO tx(date, desc, category, amount, type) VALUES ('2024-03-01', 'Miete', 'Wohnen', 800, 'out')");
  testing_support::TempDir out;
  const auto target = make_special_file(target_case.kind, out.path(), "export");
  // An empty path means the special file could not be made, so the test stops here.
  ASSERT_FALSE(target.empty());
  const auto before = identity_of(target);

  auto result = exporter.run(conn(), target.string());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text,
            exporter.writer_text ? std::string(kXlsxWriteFailure)
                                 : std::string("Datei konnte nicht geschrieben werden: ") + target_case.system_text);
  EXPECT_EQ(identity_of(target), before);
  // When the target lies in out it must be the only entry; when make_special_file placed it
  // elsewhere, out must stay empty.
  EXPECT_EQ(entries_in(out.path()), target.parent_path() == out.path() ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(All, ExportToSpecialFile,
                         ::testing::Combine(::testing::ValuesIn(kExports), ::testing::ValuesIn(kTargets)),
                         [](const auto& info) {
                           // For example "csv_named_pipe".
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace morvane::finance
