// Stands for a module left from another version of the program: its entry hands out its table
// only to the version it was built for.
#include <string_view>

extern "C" __attribute__((visibility("default"))) const void* morvane_module_table(const char* version) {
  static const int table = 1;
  return std::string_view(version) == "0.0.1" ? &table : nullptr;
}
