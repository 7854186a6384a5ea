// The bare program the console start is measured against: it reads one request line, opens the
// data folder's database file with the same engine and flags as `db_status` does, tries to read
// it without a key and answers the same line. No application, no command table, no libraries
// beyond the engine's own.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main() {
  std::string line;
  if (!std::getline(std::cin, line)) return 1;
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (!data_home) return 1;
  const std::string path = std::string(data_home) + "/com.morvane.app/finanz.sqlite";
  const char* status = "needs_setup";
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    sqlite3* db = nullptr;
    bool readable = sqlite3_open_v2(path.c_str(), &db,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                    nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    status = readable ? "needs_migration" : "locked";
  }
  std::printf("{\"id\":1,\"ok\":\"%s\"}\n", status);
  return 0;
}
