// scenarios.h: the front end's saved what-if configurations. `config` is stored and returned byte
// for byte, never read; `created_at` is set once, at saving.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "finance/records.h"
#include "store/db.h"

namespace morvane::finance {

Result<std::vector<Scenario>> scenarios_list(store::Connection& conn);  // newest first
Result<Scenario> scenarios_save(store::Connection& conn, std::string name, std::string config);
Result<void> scenarios_update(store::Connection& conn, int64_t id, std::string name, std::string config);
Result<void> scenarios_delete(store::Connection& conn, int64_t id);

}  // namespace morvane::finance
