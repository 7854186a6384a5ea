// query_rows.h: a list reply that is read from its statement while the reply is written: the rows
// go from the query into the reply's text one by one, and no list of records stands in memory
// first (json::ElementStream). The body prepares the statement; the reply reads it, on the same
// connection, before the connection is let go.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "base/result.h"
#include "store/db.h"

namespace morvane::finance {

template <class T>
class QueryRows {
 public:
  using value_type = T;
  // Fills the record from the current row; the record is reused from row to row.
  using ReadRow = void (*)(store::Row& row, T& record);

  QueryRows(store::Statement statement, ReadRow read, std::optional<size_t> expected = std::nullopt)
      : statement_(std::move(statement)), read_(read), expected_(expected) {}

  // About how many rows there will be, when the body knows.
  std::optional<size_t> expected_count() const { return expected_; }

  // Calls visit(record) for every row; a step or a typed read that fails ends it with the
  // database's error text.
  template <class Visit>
  Result<void> for_each(Visit&& visit) {
    T record{};
    return statement_.for_each_row({}, [&](store::Row& row) {
      read_(row, record);
      visit(record);
    });
  }

 private:
  store::Statement statement_;
  ReadRow read_;
  std::optional<size_t> expected_;
};

}  // namespace morvane::finance
