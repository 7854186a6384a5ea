// settings.h: the front end's own key and value texts in the active profile's `app_settings`
// table. The keys mean nothing here: they are neither listed, checked nor interpreted. Both
// commands hold the connection (get_conn) for their run and need an unlocked database.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "store/db_state.h"

namespace morvane::store {

// The stored value, or null when there is none. Only get_conn's failures are errors: a missing
// row, table or text value is null as well.
Result<std::optional<std::string>> get_setting(DbState& state, std::string key);

// Stores the value, replacing the key's earlier one.
Result<void> set_setting(DbState& state, std::string key, std::string value);

}  // namespace morvane::store
