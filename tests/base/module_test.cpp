/*
 * Tests load_module, which loads a module by short name and hands back its table. "test-answer",
 * exported as in answer_module.cpp, yields value 42 and the same table on a second load. A missing
 * file, or one whose entry refuses this version, gives an error naming the file.
 */
#include "base/module.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Must match the layout of the struct the test module exports, since its table is read as this
// type.
struct Answer {
  int value;
};

TEST(Module, HandsOutTheTableOfAModuleOfThisVersion) {
  auto table = load_module<Answer>("test-answer");
  ASSERT_TRUE(table.ok()) << table.error().text;
  EXPECT_EQ((*table)->value, 42);
  // A second load finds the same module.
  EXPECT_EQ(*load_module<Answer>("test-answer"), *table);
}

TEST(Module, AMissingOrForeignModuleIsAnErrorNamingIt) {
  struct Case {
    const char* name;
    std::string error;
  };
  const Case cases[] = {
      {"test-missing",
       "a part of Morvane cannot be loaded: morvane-test-missing.so: cannot open shared object file: No such file or "
       "directory"},
      {"test-other_version",
       "a part of Morvane cannot be loaded: morvane-test-other_version.so belongs to another version of Morvane"},
  };
  for (const Case& c : cases) {
    auto table = load_module<Answer>(c.name);
    ASSERT_FALSE(table.ok()) << c.name;
    EXPECT_EQ(table.error().text, c.error);
  }
}

}  // namespace
}  // namespace morvane
