// settings.h: the front end's own key and value texts in the active profile's `app_settings`
// table. The keys mean nothing here: they are neither listed, checked nor interpreted. Both bodies
// run on the open connection (their commands take it through get_conn for the whole call).
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "store/db.h"

namespace morvane::store {

// The stored value, or null when there is none. No failure of the query is an error: a missing
// row, table or text value is null as well.
Result<std::optional<std::string>> get_setting(Connection& conn, std::string key);

// Stores the value, replacing the key's earlier one.
Result<void> set_setting(Connection& conn, std::string key, std::string value);

}  // namespace morvane::store
