// record_fields_internal.h: what the record readers (arguments and stored text) share about a
// field. Included only from inside src/store/.
#pragma once

namespace morvane::store {

// What a field takes when its key is absent (object form) or the array ends before it.
enum class Absent {
  kRequired,    // reading fails
  kInitial,     // the record's initial value (records.h)
  kObjectOnly,  // initial value in the object form; the array form needs the element (null allowed)
};

}  // namespace morvane::store
