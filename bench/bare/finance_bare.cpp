// finance_bare: what the finance benchmarks set Morvane's console against. It does the same work
// on the same database file with nothing but SQLCipher and the JSON library, and answers request
// lines the way the console does, one line {"id":N,"ok":<reply>} each:
//   get_all_tx      the console's SELECT, its rows written as JSON into one string
//   bulk_insert_tx  the list read by the JSON library's SAX parser straight into rows, one
//                   prepared insert in one transaction, the stored rows written back
// Its replies are byte for byte the console's, so the benchmark checks the two against each other.
// The page cache holds the whole file, and the first request fills it, as an unlock fills the
// console's; each reply is written into fresh memory reserved to the size of the one before.
//
// Usage: finance_bare DATABASE PASSWORD
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

struct Row {
  int64_t id = 0;
  std::string date, desc, category;
  double amount = 0;
  std::string type;
  int64_t account_id = 0, goal_id = 0;
};

// ---- JSON text, in the console's exact forms ----

void put_string(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t plain = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(s, plain);
  out += '"';
}

void put_int(std::string& out, int64_t v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Shortest digits; plain notation for exponents -5 to 15 (whole numbers keep ".0"), else d.ddde±x.
void put_double(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  if (v == 0) {
    out += std::signbit(v) ? "-0.0" : "0.0";
    return;
  }
  char buf[40];
  char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific).ptr;
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  size_t e = sci.find('e');
  std::string digits(1, sci[0]);
  if (e > 1) digits.append(sci.substr(2, e - 2));
  int exp = 0;
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), end, exp);
  if (v < 0) out += '-';
  if (exp >= 0 && exp <= 15) {
    size_t whole = static_cast<size_t>(exp) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
      out += ".0";
    } else {
      out.append(digits, 0, whole);
      out += '.';
      out.append(digits, whole);
    }
  } else if (exp < 0 && exp >= -5) {
    out += "0.";
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += digits;
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exp < 0 ? "e-" : "e+";
    put_int(out, std::abs(exp));
  }
}

void put_row(std::string& out, const Row& r) {
  out += "{\"id\":";
  put_int(out, r.id);
  out += ",\"date\":";
  put_string(out, r.date);
  out += ",\"desc\":";
  put_string(out, r.desc);
  out += ",\"category\":";
  put_string(out, r.category);
  out += ",\"amount\":";
  put_double(out, r.amount);
  out += ",\"type\":";
  put_string(out, r.type);
  out += ",\"account_id\":";
  put_int(out, r.account_id);
  out += ",\"goal_id\":";
  put_int(out, r.goal_id);
  out += '}';
}

// ---- The request line, read by SAX: its id, its command and the rows of args.list ----

struct Request : nlohmann::json_sax<nlohmann::json> {
  std::string id = "null";
  std::string cmd;
  std::vector<Row> rows;

  int depth = 0;
  std::string top_key, args_key, field;
  bool in_list = false;

  bool in_row() const { return in_list && depth == 4; }
  template <class V>
  bool scalar(const V& v) {
    if (depth == 1 && top_key == "id") {
      if constexpr (std::is_arithmetic_v<V>) id = std::to_string(v);
    } else if (depth == 1 && top_key == "cmd") {
      if constexpr (std::is_same_v<V, std::string>) cmd = v;
    } else if (in_row()) {
      Row& r = rows.back();
      if constexpr (std::is_same_v<V, std::string>) {
        if (field == "date") r.date = v;
        if (field == "desc") r.desc = v;
        if (field == "category") r.category = v;
        if (field == "type") r.type = v;
      } else if constexpr (std::is_arithmetic_v<V>) {
        if (field == "amount") r.amount = static_cast<double>(v);
        if (field == "id") r.id = static_cast<int64_t>(v);
        if (field == "account_id") r.account_id = static_cast<int64_t>(v);
        if (field == "goal_id") r.goal_id = static_cast<int64_t>(v);
      }
    }
    return true;
  }

  bool null() override { return true; }
  bool boolean(bool v) override { return scalar(v); }
  bool number_integer(number_integer_t v) override { return scalar(v); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
  bool string(string_t& v) override { return scalar(v); }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    ++depth;
    if (in_list && depth == 4) rows.emplace_back();
    return true;
  }
  bool end_object() override {
    --depth;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth;
    if (depth == 3 && top_key == "args" && args_key == "list") in_list = true;
    return true;
  }
  bool end_array() override {
    if (depth == 3) in_list = false;
    --depth;
    return true;
  }
  bool key(string_t& k) override {
    if (depth == 1) top_key = k;
    if (depth == 2) args_key = k;
    if (depth == 4) field = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

// ---- The two commands ----

bool run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

void read_text(sqlite3_stmt* s, int col, std::string& into) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  into.assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s, col)));
}

void get_all_tx(sqlite3* db, std::string& out) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT id,date,desc,category,amount,type,account_id,goal_id FROM tx ORDER BY date DESC", -1,
                     &s, nullptr);
  out += '[';
  bool first = true;
  Row r;
  while (sqlite3_step(s) == SQLITE_ROW) {
    if (!first) out += ',';
    first = false;
    r.id = sqlite3_column_int64(s, 0);
    read_text(s, 1, r.date);
    read_text(s, 2, r.desc);
    read_text(s, 3, r.category);
    r.amount = sqlite3_column_double(s, 4);
    read_text(s, 5, r.type);
    r.account_id = sqlite3_column_int64(s, 6);
    r.goal_id = sqlite3_column_int64(s, 7);
    put_row(out, r);
  }
  out += ']';
  sqlite3_finalize(s);
}

void bulk_insert_tx(sqlite3* db, std::vector<Row>& rows, std::string& out) {
  run(db, "BEGIN DEFERRED");
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO tx (date,desc,category,amount,type,account_id) VALUES (?1,?2,?3,?4,?5,?6)", -1,
                     &s, nullptr);
  for (Row& r : rows) {
    sqlite3_bind_text(s, 1, r.date.data(), static_cast<int>(r.date.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, r.desc.data(), static_cast<int>(r.desc.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 3, r.category.data(), static_cast<int>(r.category.size()), SQLITE_STATIC);
    sqlite3_bind_double(s, 4, r.amount);
    sqlite3_bind_text(s, 5, r.type.data(), static_cast<int>(r.type.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 6, r.account_id);
    sqlite3_step(s);
    sqlite3_reset(s);
    r.id = sqlite3_last_insert_rowid(db);
  }
  sqlite3_finalize(s);
  run(db, "COMMIT");
  out += '[';
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += ',';
    put_row(out, rows[i]);
  }
  out += ']';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DATABASE PASSWORD\n", argv[0]);
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
  std::string key = std::string("PRAGMA key = '") + argv[2] + "';";
  if (!run(db, key.c_str()) || !run(db, "SELECT count(*) FROM sqlite_master;")) return 1;
  std::string cache = "PRAGMA cache_size = -1048576;";  // 1 GiB: more than any benchmark file
  if (!run(db, cache.c_str())) return 1;

  std::ios::sync_with_stdio(false);
  std::string line;
  size_t last_size = 0;
  while (std::getline(std::cin, line)) {
    Request request;
    nlohmann::json::sax_parse(line, &request);
    // Each reply in fresh memory, as a program that lets its reply go once sent, reserved to the
    // size of the last one so that it never grows by copying.
    std::string out;
    out.reserve(last_size);
    out.append("{\"id\":").append(request.id).append(",\"ok\":");
    if (request.cmd == "get_all_tx") {
      get_all_tx(db, out);
    } else if (request.cmd == "bulk_insert_tx") {
      bulk_insert_tx(db, request.rows, out);
    } else {
      out += "null";
    }
    out += "}\n";
    last_size = out.size();
    for (size_t sent = 0; sent < out.size();) {
      ssize_t n = ::write(STDOUT_FILENO, out.data() + sent, out.size() - sent);
      if (n <= 0) return 1;
      sent += static_cast<size_t>(n);
    }
  }
  sqlite3_close(db);
  return 0;
}
