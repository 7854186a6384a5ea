#include "base/module.h"

#include <dlfcn.h>

#include <string>

namespace morvane {

Result<const void*> load_module_table(std::string_view name) {
  const std::string file = "morvane-" + std::string(name) + ".so";
  // Found through the program's run path, like the libraries it links; bound at once, so a
  // module whose libraries are missing fails here and not in the middle of a command.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return CommandError{"a part of Morvane cannot be loaded: " + std::string(why ? why : file)};
  }
  using Entry = const void* (*)(const char*);
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, "morvane_module_table"));
  const void* table = entry ? entry(kVersion) : nullptr;
  if (!table) {
    ::dlclose(handle);
    return CommandError{"a part of Morvane cannot be loaded: " + file + " belongs to another version of Morvane"};
  }
  return table;
}

}  // namespace morvane
