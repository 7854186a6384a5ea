#include "commands/guarded.h"

#include <exception>
#include <memory>

#include "framework/app_handle.h"

namespace morvane::commands {

std::string internal_error_text(std::string_view command, std::string_view what) {
  std::string text = "internal error in command `";
  text += command;
  text += "`: ";
  text += what;
  return text;
}

namespace {

void reject_quietly(framework::Invocation& invocation, std::string_view what) noexcept {
  // If even the error text cannot be built, the invocation answers for itself when it is dropped.
  try {
    invocation.reject(internal_error_text(invocation.command(), what));
  } catch (...) {
  }
}

}  // namespace

void run_guarded(framework::Invocation& invocation, CommandWrapper serve) noexcept {
  try {
    serve(invocation);
  } catch (const std::exception& e) {
    reject_quietly(invocation, e.what());
  } catch (...) {
    reject_quietly(invocation, "unknown exception");
  }
}

void spawn_task(framework::Invocation& invocation, CommandWrapper serve) {
  framework::AppHandle& app = invocation.app();
  // The host's task type is copyable, the invocation is not: the task shares ownership of it.
  auto owned = std::make_shared<framework::Invocation>(std::move(invocation));
  app.spawn([owned, serve] { run_guarded(*owned, serve); });
}

}  // namespace morvane::commands
