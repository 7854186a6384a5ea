// records.h: the records of the store itself: the profiles list "profiles.json" and its entries.
// Each brings its field table (json/record_fields.h): the file is written in its pretty form and
// read back by the stored-text reader, both following the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record_fields.h"

namespace morvane::store {

struct ProfileMeta {
  uint32_t id = 0;
  std::string name;
  std::string color;
  std::optional<std::string> image;
  bool is_owner = false;
  std::string created_at;
  bool operator==(const ProfileMeta&) const = default;
};
constexpr auto json_fields(json::RecordTag<ProfileMeta>) {
  using json::field;
  return json::fields<ProfileMeta>(
      "ProfileMeta", field("id", &ProfileMeta::id), field("name", &ProfileMeta::name),
      field("color", &ProfileMeta::color), field("image", &ProfileMeta::image, json::Absent::kObjectOnly),
      field("is_owner", &ProfileMeta::is_owner), field("created_at", &ProfileMeta::created_at));
}

// The whole of profiles.json.
struct ProfilesFile {
  std::vector<ProfileMeta> profiles;
  bool operator==(const ProfilesFile&) const = default;
};
constexpr auto json_fields(json::RecordTag<ProfilesFile>) {
  return json::fields<ProfilesFile>("ProfilesFile", json::field("profiles", &ProfilesFile::profiles));
}

}  // namespace morvane::store
