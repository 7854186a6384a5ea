// record_json.h: the written JSON forms of the records. The compact writers append one object
// with every field in declaration order (absent optionals as null, doubles as json/writer.h writes
// them, no white space) to `out`; they have no failing case and keep no state, so any thread may
// call them. Only profiles.json uses the pretty form (two spaces per level, "key": value).
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "store/records.h"

namespace morvane::store {

void serialize_tx(std::string& out, const Tx& tx);
void serialize_goal(std::string& out, const Goal& goal);
void serialize_account(std::string& out, const Account& account);
void serialize_recurring(std::string& out, const Recurring& recurring);
void serialize_note(std::string& out, const Note& note);
void serialize_snap_payload(std::string& out, const SnapPayload& payload);
void serialize_snapshot(std::string& out, const Snapshot& snapshot);
void serialize_chat_entry(std::string& out, const ChatEntry& entry);
void serialize_scenario(std::string& out, const Scenario& scenario);
void serialize_category_stat(std::string& out, const CategoryStat& stat);
void serialize_parsed_row(std::string& out, const ParsedRow& row);
void serialize_profile_meta(std::string& out, const ProfileMeta& meta);

// The same writers as one overload set, for code that is generic over the record type.
inline void serialize_record(std::string& out, const Tx& r) { serialize_tx(out, r); }
inline void serialize_record(std::string& out, const Goal& r) { serialize_goal(out, r); }
inline void serialize_record(std::string& out, const Account& r) { serialize_account(out, r); }
inline void serialize_record(std::string& out, const Recurring& r) { serialize_recurring(out, r); }
inline void serialize_record(std::string& out, const Note& r) { serialize_note(out, r); }
inline void serialize_record(std::string& out, const SnapPayload& r) { serialize_snap_payload(out, r); }
inline void serialize_record(std::string& out, const Snapshot& r) { serialize_snapshot(out, r); }
inline void serialize_record(std::string& out, const ChatEntry& r) { serialize_chat_entry(out, r); }
inline void serialize_record(std::string& out, const Scenario& r) { serialize_scenario(out, r); }
inline void serialize_record(std::string& out, const CategoryStat& r) { serialize_category_stat(out, r); }
inline void serialize_record(std::string& out, const ParsedRow& r) { serialize_parsed_row(out, r); }
inline void serialize_record(std::string& out, const ProfileMeta& r) { serialize_profile_meta(out, r); }

// A list of records: "[", the compact objects separated by ",", "]"; an empty list is "[]".
template <class R>
void serialize_list(std::string& out, const std::vector<R>& list) {
  out += '[';
  bool first = true;
  for (const R& record : list) {
    if (!first) out += ',';
    first = false;
    serialize_record(out, record);
  }
  out += ']';
}

// Whole reply texts of one record or one list.
template <class R>
std::string record_json_text(const R& record) {
  std::string out;
  serialize_record(out, record);
  return out;
}
template <class R>
std::string list_json_text(const std::vector<R>& list) {
  std::string out;
  serialize_list(out, list);
  return out;
}

// The text kept in `snapshots.payload`. Never fails today; the Result keeps callers ready for a
// writer that can.
Result<std::string> snap_payload_json(const SnapPayload& payload);

// One profile as an element of the pretty `profiles` list: from "{" (keys at six spaces) to "}"
// (at four); the caller writes the indentation before the "{".
void serialize_profile_meta_pretty(std::string& out, const ProfileMeta& meta);

// The whole of profiles.json, without a line break after the closing "}".
std::string serialize_profiles_file_pretty(const ProfilesFile& file);

}  // namespace morvane::store
