// accounts.h: the bank accounts that keep transactions apart. The changes of more than one
// statement run in one transaction, so a failure leaves nothing half done.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "finance/records.h"
#include "store/db.h"

namespace morvane::finance {

inline constexpr const char* kMissingTargetAccountText = "Ziel-Konto existiert nicht.";
inline constexpr const char* kSameTargetAccountText = "Ziel-Konto muss ein anderes Konto sein.";

// Defaults first (by the stored number), then by name in byte order. `is_default` is true only
// for a stored 1.
Result<std::vector<Account>> accounts_list(store::Connection& conn);
// Every column written from the argument; `created_at` is the local time of adding.
Result<Account> accounts_add(store::Connection& conn, Account account);
// The argument unchanged. With `is_default`, the other accounts lose theirs, but only when the
// update found the account.
Result<Account> accounts_update(store::Connection& conn, Account account);
// Moves the account's transactions to `move_to_id`, then deletes it. Refused before any change
// when the target is the account itself or does not exist.
Result<void> accounts_delete(store::Connection& conn, int64_t id, int64_t move_to_id);

}  // namespace morvane::finance
