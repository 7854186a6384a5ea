// module.h: the parts of the program that bring a large library of their own (HTTP, PDF text,
// spreadsheets, desktop notifications and images) are small shared modules of ours, loaded when
// they are first needed. A start that needs none of them (the console answering `db_status`)
// then does not wait for the dynamic loader to map and bind those libraries and everything they
// pull in. The program finds its modules through its run path (cmake/modules.cmake).
//
// A module hands out one table of functions, through the one entry that MORVANE_MODULE_EXPORT
// defines; the area that owns the table loads it once and keeps it for the process.
#pragma once

#include <string_view>

#include "base/result.h"
#include "base/version.h"

namespace morvane {

// The table of the module "morvane-<name>.so". Fails with a text naming the module and the
// loader's reason, or when the module was built for another version of the program. Loaded
// modules stay loaded until the process ends. Safe from any thread.
Result<const void*> load_module_table(std::string_view name);

template <class Table>
Result<const Table*> load_module(std::string_view name) {
  auto table = load_module_table(name);
  if (!table.ok()) return table.error();
  return static_cast<const Table*>(*table);
}

}  // namespace morvane

// In the module's own source: exports `table` (an object of static storage) as the module's table.
#define MORVANE_MODULE_EXPORT(table)                                                                        \
  extern "C" __attribute__((visibility("default"))) const void* morvane_module_table(const char* version) { \
    return std::string_view(version) == ::morvane::kVersion ? static_cast<const void*>(&(table)) : nullptr; \
  }
