// poison_mutex.h: a mutex over a value that stays poisoned once a holder left its locked section
// through an exception. Every later lock() releases the mutex again and fails with the
// poisoned-lock text; the guarded value of a poisoned mutex is never handed out.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

#include "base/result.h"

namespace morvane {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

template <class T>
class PoisonMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (owner_ && std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
    }
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }
    // Releases the lock before the guard goes out of scope.
    void unlock() {
      owner_ = nullptr;
      lock_.unlock();
    }

   private:
    friend class PoisonMutex;
    Guard(PoisonMutex* owner, std::unique_lock<std::mutex> lock)
        : owner_(owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}
    PoisonMutex* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  PoisonMutex() = default;
  explicit PoisonMutex(T value) : value_(std::move(value)) {}

  Result<Guard> lock() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (poisoned_)
      return CommandError{kPoisonedLockText, ErrorKind::kPoisoned};  // released as `lock` goes out of scope
    return Guard(this, std::move(lock));
  }

  bool is_poisoned() const { return poisoned_; }
  // Test hook and failure path: marks the mutex as left by a failed holder.
  void poison() { poisoned_ = true; }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace morvane
