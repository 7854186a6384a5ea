#pragma once

// The passwords and recovery keys that the store's tests change between.

namespace morvane::store {

inline constexpr const char* kOld = "alt1pass";
inline constexpr const char* kNew = "neu2pass";
inline constexpr const char* kOldKey = "AAAA-BBBB-CCCC-DDDD";
inline constexpr const char* kKey = "ABCD-EFGH-JKLM-NPQR";

}  // namespace morvane::store
