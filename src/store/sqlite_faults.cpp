// The layer forwards every call to the default file system layer it was put over; only writes,
// syncs and truncates pass the fault plan first. A failed operation does nothing at all.
#include "store/sqlite_faults.h"

#include "base/test_build.h"

#ifdef MORVANE_TEST_HOOKS
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace morvane::store {
namespace {

// Process-wide plan read by every wrapped file. start_sqlite_faults_for_testing clears counting
// before it changes the other fields and sets it again only after them.
struct Plan {
  // Off: every write, truncate and sync passes and none is counted.
  std::atomic<bool> counting{false};
  // One-based number of the counted operation that fails first; 0 never fails.
  std::atomic<uint64_t> fail_at{0};
  // Fail with SQLITE_FULL instead of the operation's own I/O error code.
  std::atomic<bool> disk_full{true};
  // Once the failing operation is reached, every later one fails too; otherwise only in_a_row of
  // them do.
  std::atomic<bool> persistent{true};
  std::atomic<uint64_t> in_a_row{1};
  // Writes, truncates and syncs counted since the plan started, those that failed included.
  std::atomic<uint64_t> operations{0};
  std::atomic<uint64_t> failed{0};
};

// A function-local static, built on first use, so it exists before any file is opened through the
// layer.
Plan& plan() {
  static Plan instance;
  return instance;
}

// SQLITE_OK, or the code the operation fails with (`io_error` is its own SQLITE_IOERR code).
int next_operation(int io_error) {
  Plan& p = plan();
  if (!p.counting) return SQLITE_OK;
  uint64_t n = ++p.operations;
  uint64_t at = p.fail_at;
  // With fail_at 3, persistent false and in_a_row 2: operations 1 and 2 pass (n < at), 3 and 4
  // fail (n - at is 0, then 1), and 5 passes (n - at reaches 2).
  if (at == 0 || n < at || (!p.persistent && n - at >= p.in_a_row)) return SQLITE_OK;
  ++p.failed;
  return p.disk_full ? SQLITE_FULL : io_error;
}

// The layer that was the default before this one was registered; install_once sets it, and every
// call here forwards to it.
sqlite3_vfs* base_vfs = nullptr;

// The engine allocates szOsFile bytes per file: this header, then the wrapped layer's own file.
struct FaultFile {
  // First member: the pointer the engine hands to every method is the FaultFile itself.
  sqlite3_file file;
  // Points just past this header, into the same allocation, where the wrapped layer keeps its own
  // file.
  sqlite3_file* inner;
};

// Valid for every file the engine passes here, as each was opened by fault_open with this layout.
sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->inner; }
const sqlite3_io_methods* methods(sqlite3_file* f) { return inner(f)->pMethods; }

int fault_close(sqlite3_file* f) { return methods(f)->xClose(inner(f)); }
int fault_read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  return methods(f)->xRead(inner(f), out, amount, offset);
}
int fault_write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  if (int rc = next_operation(SQLITE_IOERR_WRITE); rc != SQLITE_OK) return rc;
  return methods(f)->xWrite(inner(f), data, amount, offset);
}
int fault_truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (int rc = next_operation(SQLITE_IOERR_TRUNCATE); rc != SQLITE_OK) return rc;
  return methods(f)->xTruncate(inner(f), size);
}
int fault_sync(sqlite3_file* f, int flags) {
  if (int rc = next_operation(SQLITE_IOERR_FSYNC); rc != SQLITE_OK) return rc;
  return methods(f)->xSync(inner(f), flags);
}
int fault_file_size(sqlite3_file* f, sqlite3_int64* size) { return methods(f)->xFileSize(inner(f), size); }
int fault_lock(sqlite3_file* f, int level) { return methods(f)->xLock(inner(f), level); }
int fault_unlock(sqlite3_file* f, int level) { return methods(f)->xUnlock(inner(f), level); }
int fault_check_reserved_lock(sqlite3_file* f, int* out) { return methods(f)->xCheckReservedLock(inner(f), out); }
int fault_file_control(sqlite3_file* f, int op, void* arg) { return methods(f)->xFileControl(inner(f), op, arg); }
int fault_sector_size(sqlite3_file* f) { return methods(f)->xSectorSize(inner(f)); }
int fault_device_characteristics(sqlite3_file* f) { return methods(f)->xDeviceCharacteristics(inner(f)); }
int fault_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  // A wrapped layer older than version 2 has no shared-memory methods, so the call is answered
  // with the shared-memory error code instead.
  if (methods(f)->iVersion < 2) return SQLITE_IOERR_SHMMAP;
  return methods(f)->xShmMap(inner(f), page, size, extend, out);
}
int fault_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  if (methods(f)->iVersion < 2) return SQLITE_IOERR_SHMLOCK;
  return methods(f)->xShmLock(inner(f), offset, n, flags);
}
void fault_shm_barrier(sqlite3_file* f) {
  if (methods(f)->iVersion >= 2) methods(f)->xShmBarrier(inner(f));
}
int fault_shm_unmap(sqlite3_file* f, int delete_flag) {
  if (methods(f)->iVersion < 2) return SQLITE_OK;
  return methods(f)->xShmUnmap(inner(f), delete_flag);
}
// No mapping (a null page) makes the engine read the page instead.
int fault_fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  if (methods(f)->iVersion < 3) {
    *out = nullptr;
    return SQLITE_OK;
  }
  return methods(f)->xFetch(inner(f), offset, amount, out);
}
int fault_unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  if (methods(f)->iVersion < 3) return SQLITE_OK;
  return methods(f)->xUnfetch(inner(f), offset, page);
}

// Version 3 tells the engine every member is present; the functions above check the wrapped
// layer's version before calling the newer ones.
const sqlite3_io_methods kFaultMethods = {
    3,
    fault_close,
    fault_read,
    fault_write,
    fault_truncate,
    fault_sync,
    fault_file_size,
    fault_lock,
    fault_unlock,
    fault_check_reserved_lock,
    fault_file_control,
    fault_sector_size,
    fault_device_characteristics,
    fault_shm_map,
    fault_shm_lock,
    fault_shm_barrier,
    fault_shm_unmap,
    fault_fetch,
    fault_unfetch,
};

int fault_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* file = reinterpret_cast<FaultFile*>(f);
  // The engine reserved sizeof(FaultFile) plus the wrapped layer's szOsFile bytes, so the inner
  // file starts right after the header.
  file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
  int rc = base_vfs->xOpen(base_vfs, name, file->inner, flags, out_flags);
  // The engine calls xClose whenever pMethods is set, even after a failed open.
  file->file.pMethods = file->inner->pMethods ? &kFaultMethods : nullptr;
  return rc;
}
// The file-system calls that take no open file are forwarded as they are; none of them is counted
// or failed.
int fault_delete(sqlite3_vfs*, const char* name, int sync_dir) { return base_vfs->xDelete(base_vfs, name, sync_dir); }
int fault_access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return base_vfs->xAccess(base_vfs, name, flags, out);
}
int fault_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return base_vfs->xFullPathname(base_vfs, name, size, out);
}
void* fault_dl_open(sqlite3_vfs*, const char* name) { return base_vfs->xDlOpen(base_vfs, name); }
void fault_dl_error(sqlite3_vfs*, int size, char* out) { base_vfs->xDlError(base_vfs, size, out); }
void (*fault_dl_sym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return base_vfs->xDlSym(base_vfs, handle, symbol);
}
void fault_dl_close(sqlite3_vfs*, void* handle) { base_vfs->xDlClose(base_vfs, handle); }
int fault_randomness(sqlite3_vfs*, int size, char* out) { return base_vfs->xRandomness(base_vfs, size, out); }
int fault_sleep(sqlite3_vfs*, int microseconds) { return base_vfs->xSleep(base_vfs, microseconds); }
int fault_current_time(sqlite3_vfs*, double* out) { return base_vfs->xCurrentTime(base_vfs, out); }
int fault_last_error(sqlite3_vfs*, int size, char* out) { return base_vfs->xGetLastError(base_vfs, size, out); }
int fault_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) { return base_vfs->xCurrentTimeInt64(base_vfs, out); }

sqlite3_vfs fault_vfs;

// call_once: concurrent first callers register the layer once. A failure to initialize the engine,
// find a default layer or register ends the process.
void install_once() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    if (sqlite3_initialize() != SQLITE_OK) std::abort();
    base_vfs = sqlite3_vfs_find(nullptr);
    // Version 2: the system-call overrides of version 3 belong to the wrapped layer alone.
    if (!base_vfs || base_vfs->iVersion < 2) std::abort();
    // With a wrapped layer that needs 200 bytes per file, each file gets sizeof(FaultFile) + 200
    // bytes.
    fault_vfs = sqlite3_vfs{
        2,
        static_cast<int>(sizeof(FaultFile)) + base_vfs->szOsFile,
        base_vfs->mxPathname,
        nullptr,
        "morvane-faults",
        nullptr,
        fault_open,
        fault_delete,
        fault_access,
        fault_full_pathname,
        fault_dl_open,
        fault_dl_error,
        fault_dl_sym,
        fault_dl_close,
        fault_randomness,
        fault_sleep,
        fault_current_time,
        fault_last_error,
        fault_current_time_int64,
        nullptr,
        nullptr,
        nullptr,
    };
    // As the new default, every connection opened afterwards without naming a layer goes through
    // this one.
    if (sqlite3_vfs_register(&fault_vfs, /*makeDflt=*/1) != SQLITE_OK) std::abort();
  });
}

}  // namespace

// Resets both counters and copies the test's plan in. The layer is installed on the first call and
// stays.
void start_sqlite_faults_for_testing(SqliteFaultPlan fault) {
  install_once();
  Plan& p = plan();
  p.counting = false;
  p.operations = 0;
  p.failed = 0;
  p.fail_at = fault.fail_at;
  p.disk_full = fault.disk_full;
  p.persistent = fault.persistent;
  p.in_a_row = fault.in_a_row;
  p.counting = true;
}

// Counting stops, so every later operation passes through; the layer stays registered. Returns the
// operations counted and those failed since the last start.
SqliteFaultCount stop_sqlite_faults_for_testing() {
  Plan& p = plan();
  p.counting = false;
  return SqliteFaultCount{p.operations, p.failed};
}

}  // namespace morvane::store
#endif
