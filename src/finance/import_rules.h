// import_rules.h: rules that pair a match on imported statement rows with a category and an
// optional replacement description, with a count of their uses. Only stored here; matching and
// applying them is the front end's work. Rules go out as generic objects with camelCase keys.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "store/db_state.h"

namespace morvane::finance {

// Most used first. A row of unexpected types is passed over, and a failing step ends the list
// with the rules read so far; both are logged. Only a statement that cannot be prepared fails.
Result<std::vector<nlohmann::json>> import_rules_get(store::DbState& state);
// Inserts the pair, or counts one more use of it; a given category or description replaces the
// stored one (an empty text too), a missing one keeps it.
Result<bool> import_rules_upsert(store::Connection& conn, std::string match_type, std::string match_value,
                                 std::optional<std::string> category, std::optional<std::string> desc_override);
Result<bool> import_rules_delete(store::Connection& conn, int64_t id);

}  // namespace morvane::finance
