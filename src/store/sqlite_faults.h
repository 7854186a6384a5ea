// sqlite_faults.h: write faults injected below the database engine, for the tests that check what
// a failed write of a database leaves behind. Only in builds with the test seams.
//
// A file system layer wrapped around the engine's default one counts every write, sync and
// truncate of every database file (journals included) and fails the n-th with SQLITE_FULL or an
// I/O error: alone, with a few after it, or with every one after it, as a disk that stays full does.
// Connections opened before the first start keep the layer they were opened with.
#pragma once

#include "base/test_build.h"

#ifdef MORVANE_TEST_HOOKS
#include <cstdint>

namespace morvane::store {

struct SqliteFaultPlan {
  uint64_t fail_at = 0;    // the n-th write, sync or truncate fails (from 1); 0: none, they are counted
  bool disk_full = true;   // SQLITE_FULL; otherwise the operation's own SQLITE_IOERR code
  bool persistent = true;  // every later one fails as well
  uint64_t in_a_row = 1;   // otherwise: how many fail, from the n-th on
};

// Makes the layer the engine's default (the first time) and starts counting from zero.
void start_sqlite_faults_for_testing(SqliteFaultPlan plan);

struct SqliteFaultCount {
  uint64_t operations = 0;  // writes, syncs and truncates asked for since the start
  uint64_t failed = 0;      // of those, the ones that were failed
};

// Nothing fails from here on; returns what happened since the start.
SqliteFaultCount stop_sqlite_faults_for_testing();

}  // namespace morvane::store
#endif
