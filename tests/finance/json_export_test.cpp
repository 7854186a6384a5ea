/*
 * Pins the exact text json_export_text writes and the German count line from json_export_summary.
 * The expected strings show members sorted by key in byte order at every level, two-space
 * indentation, and an empty list written as []. The second test shows which Tx and Goal fields are
 * left out and how whole-number doubles, nulls and escapes appear.
 */
#include "finance/json_export.h"

#include <gtest/gtest.h>

namespace morvane::finance {
namespace {

TEST(JsonExport, EmptyDatabaseHasThreeEmptyLists) {
  // A default JsonExport has empty lists, and only exported_at is set. "app" and "version" appear
  // with the same values in both tests, so they do not come from the data.
  JsonExport data;
  data.exported_at = "2024-03-15T09:05:07+00:00";
  EXPECT_EQ(json_export_text(data),
            "{\n"
            "  \"app\": \"Morvane\",\n"
            "  \"categories\": [],\n"
            "  \"exported_at\": \"2024-03-15T09:05:07+00:00\",\n"
            "  \"goals\": [],\n"
            "  \"transactions\": [],\n"
            "  \"version\": \"1.0\"\n"
            "}");
  EXPECT_EQ(json_export_summary(data), "0 Transaktionen, 0 Ziele, 0 Kategorien");
}

// account_id, goal_id, goal_type and milestones are set but absent from the text. Goals still get
// "category" and "skip_months" as null. Whole doubles keep ".0" (50.0, 0.0, 900.0) while ids stay
// integers. The quote and newline in desc are escaped.
TEST(JsonExport, MembersInByteOrderAndNumbersInTheirForms) {
  JsonExport data;
  data.exported_at = "t";
  Tx tx;
  tx.id = 7;
  tx.date = "2024-03-01";
  tx.desc = "Miete \"Mai\"\n";
  tx.category = "Wohnen";
  tx.amount = 50;
  tx.type = "out";
  tx.account_id = 3;  // not exported
  tx.goal_id = 2;     // not exported
  // The same booking appears twice and is written twice; nothing is merged, and the summary counts
  // 2.
  data.transactions = {tx, tx};
  Goal goal;
  goal.id = 2;
  goal.name = "Urlaub";
  goal.target = 1500.5;
  goal.current = 0;
  goal.deadline = "2024-12-31";
  goal.goal_type = "debt";  // not exported
  goal.milestones = "[1]";  // not exported
  data.goals = {goal};
  // Each category is a name with an optional budget, and std::nullopt is written as "budget":
  // null.
  data.categories = {{"Essen", std::nullopt}, {"Wohnen", 900}};
  EXPECT_EQ(json_export_text(data),
            "{\n"
            "  \"app\": \"Morvane\",\n"
            "  \"categories\": [\n"
            "    {\n"
            "      \"budget\": null,\n"
            "      \"name\": \"Essen\"\n"
            "    },\n"
            "    {\n"
            "      \"budget\": 900.0,\n"
            "      \"name\": \"Wohnen\"\n"
            "    }\n"
            "  ],\n"
            "  \"exported_at\": \"t\",\n"
            "  \"goals\": [\n"
            "    {\n"
            "      \"category\": null,\n"
            "      \"current\": 0.0,\n"
            "      \"deadline\": \"2024-12-31\",\n"
            "      \"id\": 2,\n"
            "      \"name\": \"Urlaub\",\n"
            "      \"skip_months\": null,\n"
            "      \"target\": 1500.5\n"
            "    }\n"
            "  ],\n"
            "  \"transactions\": [\n"
            "    {\n"
            "      \"amount\": 50.0,\n"
            "      \"category\": \"Wohnen\",\n"
            "      \"date\": \"2024-03-01\",\n"
            "      \"desc\": \"Miete \\\"Mai\\\"\\n\",\n"
            "      \"id\": 7,\n"
            "      \"type\": \"out\"\n"
            "    },\n"
            "    {\n"
            "      \"amount\": 50.0,\n"
            "      \"category\": \"Wohnen\",\n"
            "      \"date\": \"2024-03-01\",\n"
            "      \"desc\": \"Miete \\\"Mai\\\"\\n\",\n"
            "      \"id\": 7,\n"
            "      \"type\": \"out\"\n"
            "    }\n"
            "  ],\n"
            "  \"version\": \"1.0\"\n"
            "}");
  EXPECT_EQ(json_export_summary(data), "2 Transaktionen, 1 Ziele, 2 Kategorien");
}

}  // namespace
}  // namespace morvane::finance
