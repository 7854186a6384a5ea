// The staged recovery file: "sealed:" hex(salt) ":" hex(nonce) ":" hex(sealed key), a line feed,
// then the version 2 recovery text that step 3 puts in place. The key is sealed with a key that
// Argon2id (memory-hard) derives from the password, so the file tells nothing to someone without
// the password, and guessing the password from it costs no less than guessing it from the database.
#include "store/recovery_staging.h"

#include <sodium.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/file.h"
#include "store/recovery.h"
#include "store/recovery_internal.h"

namespace morvane::store {
namespace fs = std::filesystem;
using namespace recovery_detail;

namespace {

constexpr std::string_view kSealMark = "sealed:";
using SealKey = std::array<uint8_t, crypto_secretbox_KEYBYTES>;

struct Staged {
  std::string sealed;  // the first line
  std::string recovery_text;
};

fs::path staged_tmp_path_for(const fs::path& db_path) {
  fs::path p = db_path;
  p.replace_extension(".recovery.staged.tmp");
  return p;
}

Result<SealKey> seal_key_from(const SecretString& password, const Bytes& salt) {
  if (sodium_init() < 0) return CommandError{"the crypto library could not be started", ErrorKind::kInternal};
  SealKey key{};
  if (crypto_pwhash(key.data(), key.size(), password.view().data(), password.size(), salt.data(),
                    crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return CommandError{"out of memory", ErrorKind::kInternal};
  }
  return key;
}

Result<std::string> seal(const SecretString& recovery_key, const SecretString& password) {
  Bytes salt(crypto_pwhash_SALTBYTES);
  Bytes nonce(crypto_secretbox_NONCEBYTES);
  if (auto drawn = fill_random(salt.data(), salt.size()); !drawn.ok()) return drawn.error();
  if (auto drawn = fill_random(nonce.data(), nonce.size()); !drawn.ok()) return drawn.error();
  auto key = seal_key_from(password, salt);
  if (!key.ok()) return key.error();
  WipeOnExit wipe_key(*key);
  Bytes box(crypto_secretbox_MACBYTES + recovery_key.size());
  crypto_secretbox_easy(box.data(), reinterpret_cast<const unsigned char*>(recovery_key.view().data()),
                        recovery_key.size(), nonce.data(), key->data());
  return std::string(kSealMark) + hex_encode(salt) + ":" + hex_encode(nonce) + ":" + hex_encode(box);
}

// The sealed key, when `password` is the one it was sealed under; an error only when the key
// derivation itself cannot run (so the file is not taken for another password's).
Result<std::optional<SecretString>> unseal(std::string_view sealed, const SecretString& password) {
  if (!sealed.starts_with(kSealMark)) return std::optional<SecretString>();
  sealed.remove_prefix(kSealMark.size());
  size_t first = sealed.find(':');
  size_t second = first == std::string_view::npos ? first : sealed.find(':', first + 1);
  if (second == std::string_view::npos) return std::optional<SecretString>();
  auto salt = hex_decode(sealed.substr(0, first));
  auto nonce = hex_decode(sealed.substr(first + 1, second - first - 1));
  auto box = hex_decode(sealed.substr(second + 1));
  if (!salt.ok() || !nonce.ok() || !box.ok() || salt->size() != crypto_pwhash_SALTBYTES ||
      nonce->size() != crypto_secretbox_NONCEBYTES || box->size() < crypto_secretbox_MACBYTES) {
    return std::optional<SecretString>();
  }
  auto key = seal_key_from(password, *salt);
  if (!key.ok()) return key.error();
  WipeOnExit wipe_key(*key);
  std::string plain(box->size() - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box->data(), box->size(),
                                 nonce->data(), key->data()) != 0) {
    return std::optional<SecretString>();
  }
  return std::optional<SecretString>(SecretString(std::move(plain)));
}

// Nothing when there is no staged file.
Result<std::optional<Staged>> read_staged(const fs::path& db_path) {
  fs::path path = staged_recovery_path_for(db_path);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return std::optional<Staged>();
  auto text = read_all(path);
  if (!text.ok()) return text.error();
  size_t line_end = text->find('\n');
  if (line_end == std::string::npos) return CommandError{"recovery_file_corrupt"};
  return std::optional<Staged>(Staged{text->substr(0, line_end), text->substr(line_end + 1)});
}

// Every change of a staged file happens under this one lock: the grace thread below removes
// files that commands may be staging anew at the same moment. Never destroyed, so the thread may
// outlive the end of main().
std::mutex& staging_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// The keys this process has handed out, each with the time its staged file may go.
class HandedOut {
 public:
  static HandedOut& instance() {
    static auto* handed_out = new HandedOut;
    return *handed_out;
  }

  // REQUIRES: staging_lock() held.
  void add(const fs::path& db_path, const std::string& text) {
    std::lock_guard<std::mutex> guard(mutex_);
    entries_.push_back(Entry{db_path, text, std::chrono::steady_clock::now() + kHandOutGrace});
    if (!started_) {
      try {
        std::thread([this] { run(); }).detach();
        started_ = true;
      } catch (const std::system_error&) {
        // Without the thread the file goes at the next unlock or process end instead.
      }
    }
    changed_.notify_one();
  }

  // True (and forgotten) when this process has handed out the key staged with `text`.
  // REQUIRES: staging_lock() held.
  bool take(const fs::path& db_path, const std::string& text) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->db_path == db_path && it->text == text) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  // Removes the staged files of the entries due by `until`. Takes staging_lock() itself.
  void remove_due(std::chrono::steady_clock::time_point until) {
    std::deque<Entry> due;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      while (!entries_.empty() && entries_.front().due <= until) {
        due.push_back(std::move(entries_.front()));
        entries_.pop_front();
      }
    }
    if (due.empty()) return;
    std::lock_guard<std::mutex> staging(staging_lock());
    for (const Entry& entry : due) {
      auto staged = read_staged(entry.db_path);
      if (staged.ok() && *staged && (*staged)->recovery_text == entry.text) {
        std::error_code ignored;
        fs::remove(staged_recovery_path_for(entry.db_path), ignored);
      }
    }
  }

 private:
  struct Entry {
    fs::path db_path;
    std::string text;
    std::chrono::steady_clock::time_point due;
  };

  void run() {
    for (;;) {
      std::chrono::steady_clock::time_point next;
      {
        std::unique_lock<std::mutex> guard(mutex_);
        changed_.wait(guard, [this] { return !entries_.empty(); });
        next = entries_.front().due;
        changed_.wait_until(guard, next);
      }
      remove_due(std::chrono::steady_clock::now());
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> entries_;  // in order of `due`: every entry gets the same grace
  bool started_ = false;
};

void remove_staged_files(const fs::path& db_path) {
  std::error_code ignored;
  fs::remove(staged_recovery_path_for(db_path), ignored);
  fs::remove(staged_tmp_path_for(db_path), ignored);
}

// The prepared recovery file goes with its staged file when the change did not happen.
void remove_staged_and_prepared_files(const fs::path& db_path) {
  remove_staged_files(db_path);
  std::error_code ignored;
  fs::remove(recovery_tmp_path_for(db_path), ignored);
}

}  // namespace

fs::path staged_recovery_path_for(const fs::path& db_path) {
  fs::path p = db_path;
  p.replace_extension(".recovery.staged");
  return p;
}

Result<IssuedKey> stage_recovery(const fs::path& db_path, const SecretString& password) {
  auto key = recovery_key_generate();
  if (!key.ok()) return key.error();
  auto text = recovery_file_text(*key, password);
  if (!text.ok()) return text.error();
  auto sealed = seal(*key, password);
  if (!sealed.ok()) return sealed.error();
  std::lock_guard<std::mutex> staging(staging_lock());
  auto staged = replace_file_durably(staged_recovery_path_for(db_path), staged_tmp_path_for(db_path),
                                     *sealed + "\n" + *text, 0600);
  if (staged.ok()) staged = prepare_recovery_text(db_path, *text);
  if (!staged.ok()) {
    remove_staged_and_prepared_files(db_path);
    return staged.error();
  }
  return IssuedKey{std::move(*key), std::move(*text)};
}

Result<void> adopt_staged_recovery(const fs::path& db_path) {
  std::lock_guard<std::mutex> staging(staging_lock());
  auto staged = read_staged(db_path);
  if (!staged.ok()) return staged.error();
  if (!*staged) return CommandError{"no staged recovery file", ErrorKind::kInternal};
  auto prepared = prepared_recovery_text_is(db_path, (*staged)->recovery_text);
  if (prepared.ok() && *prepared) return put_prepared_recovery_text_in_place(db_path);
  return write_recovery_text(db_path, (*staged)->recovery_text);
}

bool stages_recovery_text(const fs::path& db_path, const std::string& recovery_text) {
  std::lock_guard<std::mutex> staging(staging_lock());
  auto staged = read_staged(db_path);
  return staged.ok() && *staged && (*staged)->recovery_text == recovery_text;
}

void hand_out_staged_recovery(const fs::path& db_path, const std::string& recovery_text) {
  std::lock_guard<std::mutex> staging(staging_lock());
  HandedOut::instance().add(db_path, recovery_text);
}

void drop_staged_recovery(const fs::path& db_path) {
  std::lock_guard<std::mutex> staging(staging_lock());
  remove_staged_and_prepared_files(db_path);
}

std::optional<IssuedKey> settle_staged_recovery(const fs::path& db_path, const SecretString& password) {
  std::lock_guard<std::mutex> staging(staging_lock());
  auto staged = read_staged(db_path);
  if (!staged.ok() || !*staged) return std::nullopt;
  if (HandedOut::instance().take(db_path, (*staged)->recovery_text)) {
    remove_staged_files(db_path);  // its key went out in this very process
    return std::nullopt;
  }
  auto key = unseal((*staged)->sealed, password);
  if (!key.ok()) return std::nullopt;
  if (!*key) {
    remove_staged_and_prepared_files(db_path);  // the database did not take the staged password
    return std::nullopt;
  }
  auto current = read_recovery_text(db_path);
  if (!current.ok() || *current != (*staged)->recovery_text) {
    if (!write_recovery_text(db_path, (*staged)->recovery_text).ok()) return std::nullopt;
  }
  return IssuedKey{std::move(**key), std::move((*staged)->recovery_text)};
}

void end_hand_out_grace() { HandedOut::instance().remove_due(std::chrono::steady_clock::time_point::max()); }

}  // namespace morvane::store
