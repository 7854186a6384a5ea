// record_stored.h: records read back from the JSON text the store wrote itself: a snapshot's
// payload and profiles.json. The text is parsed once, straight into the records; the result is the
// whole record or the one error that ended the reading, with its position (json_error_text gives
// the display text that commands return). Accepted beyond the written form: keys in any order,
// unknown keys (their values checked for syntax and dropped, at any depth), missing fields that
// have a default, the array form of a record, and white space between tokens. A field's key given
// twice fails with "duplicate field `{key}`".
#pragma once

#include <string_view>

#include "json/json_error.h"
#include "json/text_reader.h"
#include "store/records.h"

namespace morvane::store {

json::JsonResult<SnapPayload> snap_payload_from_json(std::string_view text);
json::JsonResult<ProfilesFile> profiles_file_from_json(std::string_view text);

// One element of a payload's `tx` or `goals` or of the `profiles` list, at the reader's current
// position. On false the reader holds the error and `out` is unchanged.
bool tx_from_json(json::TextReader& in, Tx& out);
bool goal_from_json(json::TextReader& in, Goal& out);
bool profile_meta_from_json(json::TextReader& in, ProfileMeta& out);

}  // namespace morvane::store
