// command_wrapper.h: the one shape of a command wrapper. Look up the state the body needs, read
// the arguments in order by key (the first that does not read answers the rejection and nothing
// else happens), call the body, answer by the reply rule. The argument types come from the body's
// own parameter types, so a wrapper cannot read a key as another type than the body takes:
//
//   void wrap_backup_delete(Invocation& inv) { serve_db(inv, &store::backup_delete, "filename"); }
//
// A command that runs as a task moves its invocation to a worker first and reads its arguments
// there (guarded.h):
//
//   void wrap_pdf_parse(Invocation& inv) {
//     spawn_task(inv, [](Invocation& task) { serve(task, &import::pdf_parse, "path"); });
//   }
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "framework/invocation.h"
#include "shell/args.h"
#include "shell/reply.h"

namespace morvane::store {
struct DbState;
}

namespace morvane::shell {

// The framework's text for a state that was never registered.
std::string state_not_managed_text(std::string_view state_name, std::string_view command);

// The registered DbState, or nullptr after answering the state failure.
store::DbState* lookup_db_state(framework::Invocation& invocation);

// How a body parameter is held between reading and the call: by value, texts as std::string.
template <class P>
struct HeldArg {
  using type = std::remove_cvref_t<P>;
};
template <class P>
requires std::is_same_v<std::remove_cvref_t<P>, std::string_view>
struct HeldArg<P> {
  using type = std::string;
};
template <class P>
using held_arg_t = typename HeldArg<P>::type;

namespace wrapper_internal {

template <class V>
bool read_into(framework::Invocation& invocation, std::string_view key, std::optional<V>& slot) {
  Result<V> value = read_arg<V>(invocation, key);
  if (!value.ok()) {
    invocation.reject(value.error().text);
    return false;
  }
  slot.emplace(std::move(value).value());
  return true;
}

// Reads every key in order (&& stops at the first failure), then calls `call` with the values.
template <class... P, class Call, size_t... I>
void read_and_call(framework::Invocation& invocation, const std::array<std::string_view, sizeof...(P)>& keys,
                   Call&& call, std::index_sequence<I...>) {
  std::tuple<std::optional<held_arg_t<P>>...> slots;
  if (!(read_into(invocation, keys[I], std::get<I>(slots)) && ...)) return;
  reply(invocation, call(std::move(*std::get<I>(slots))...));
}

}  // namespace wrapper_internal

// A body of the database state and its arguments.
template <class R, class... P, class... Keys>
void serve_db(framework::Invocation& invocation, Result<R> (*body)(store::DbState&, P...), Keys... keys) {
  static_assert(sizeof...(P) == sizeof...(Keys), "one key for each argument of the body");
  store::DbState* state = lookup_db_state(invocation);
  if (state == nullptr) return;
  wrapper_internal::read_and_call<P...>(
      invocation, {std::string_view(keys)...}, [&](auto&&... args) { return body(*state, std::move(args)...); },
      std::index_sequence_for<P...>{});
}

// A body that needs no state.
template <class R, class... P, class... Keys>
void serve(framework::Invocation& invocation, Result<R> (*body)(P...), Keys... keys) {
  static_assert(sizeof...(P) == sizeof...(Keys), "one key for each argument of the body");
  wrapper_internal::read_and_call<P...>(
      invocation, {std::string_view(keys)...}, [&](auto&&... args) { return body(std::move(args)...); },
      std::index_sequence_for<P...>{});
}

}  // namespace morvane::shell
