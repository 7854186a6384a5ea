// record_args.h: records read from command arguments. A record argument is an object keyed by the
// field names, or an array holding the fields by position; anything else is refused (a string
// holding a record's JSON text too: nothing here parses text). Each reader returns the record or
// the detail text that the argument error ends with ("missing field `date`", "invalid type: null,
// expected struct Tx", ...). Only the JSON kind and the integer ranges are checked. The readers
// keep no state, log nothing and never change the value.
//
// Object form: keys are visited in ascending byte order (as the parsed object keeps them); a key
// matches a field only when equal byte for byte, and other keys are passed over unseen. The first
// value that does not fit decides; afterwards the first missing required field in field order.
// Array form: element i is field i; an array may end only after its last required position.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "base/result.h"
#include "store/records.h"

namespace morvane::store {

// The record argument types of the command interface.
Result<Tx> parse_tx_arg(const nlohmann::json& value);
Result<Goal> parse_goal_arg(const nlohmann::json& value);
Result<Account> parse_account_arg(const nlohmann::json& value);
Result<Recurring> parse_recurring_arg(const nlohmann::json& value);
Result<Note> parse_note_arg(const nlohmann::json& value);

// The `list` of bulk_insert_tx and of recurrings_save: an array, each element read as a record;
// the first element that fails decides, with its own detail.
Result<std::vector<Tx>> parse_tx_list_arg(const nlohmann::json& value);
Result<std::vector<Recurring>> parse_recurring_list_arg(const nlohmann::json& value);

// Map readers: an object by key, an array by the array reader, anything else an invalid type
// against "struct Tx" (and so on).
Result<Tx> tx_from_map(const nlohmann::json& value);
Result<Goal> goal_from_map(const nlohmann::json& value);
Result<Account> account_from_map(const nlohmann::json& value);
Result<Recurring> recurring_from_map(const nlohmann::json& value);
Result<Note> note_from_map(const nlohmann::json& value);

// Array readers: the elements of a JSON array, by position.
Result<Tx> tx_from_array(const nlohmann::json::array_t& elements);
Result<Goal> goal_from_array(const nlohmann::json::array_t& elements);
Result<Account> account_from_array(const nlohmann::json::array_t& elements);
Result<Recurring> recurring_from_array(const nlohmann::json::array_t& elements);
Result<Note> note_from_array(const nlohmann::json::array_t& elements);

}  // namespace morvane::store
