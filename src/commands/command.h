// command.h: the wrapper templates that the command table's lines name. A wrapper looks up what
// the body needs, reads the arguments in order by key (the first that does not read answers the
// rejection and nothing else happens), calls the body and answers by the reply rule (reply.h). The
// argument types come from the body's own parameter types, so a wrapper cannot read a key as
// another type than the body takes; the keys are the template's string literals, one per
// argument, in the body's order:
//
//   {"backup_delete", db_command<&store::backup_delete, "filename">},   // body(DbState&, std::string)
//   {"get_setting", conn_command<&store::get_setting, "key">},          // body(Connection&, std::string)
//   {"read_binary_file", plain_command<&system::read_binary_file, "path">},
//   {"pdf_parse", task_command<app_command<&import::pdf_parse, "path">>},  // on a worker thread
//
// db_command hands the body the registered DbState; conn_command the open connection through
// get_conn, held for the whole call (locked: "Datenbank ist gesperrt. ..."); state_command any
// other managed state (its type names itself in kStateName); app_command the application handle;
// app_state_command the handle and then one managed state; plain_command nothing. A body returns Result<T> (or a plain
// T that cannot fail).
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/result.h"
#include "commands/args.h"
#include "commands/reply.h"
#include "framework/app_handle.h"
#include "framework/invocation.h"
#include "store/db_state.h"

namespace morvane::commands {

// Serves one command: answers the invocation, or moves it into a task that answers later. May
// throw; the dispatcher turns what escapes into the error reply.
using CommandWrapper = void (*)(framework::Invocation& invocation);

// An argument key given as a string literal template argument.
template <size_t N>
struct Key {
  char text[N];
  constexpr Key(const char (&literal)[N]) { std::copy_n(literal, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The framework's text for a state that was never registered.
std::string state_not_managed_text(std::string_view state_name, std::string_view command);

// The registered state S, or nullptr after answering the state failure.
template <class S>
S* lookup_state(framework::Invocation& invocation) {
  S* state = invocation.app().state().try_get<S>();
  if (state == nullptr) invocation.reject(state_not_managed_text(S::kStateName, invocation.command()));
  return state;
}

// Moves the invocation into a task on the application's worker threads, where `serve` answers it.
// Returns at once; the front end's call stays open until the task answers (guarded.cpp).
void spawn_task(framework::Invocation& invocation, CommandWrapper serve);

namespace command_detail {

template <class F>
struct Body;
template <class R, class... P>
struct Body<R (*)(P...)> {
  using Return = R;
  using Params = std::tuple<P...>;
};

// How a body parameter is held between reading and the call: by value, texts as std::string.
template <class P>
struct Held {
  using type = std::remove_cvref_t<P>;
};
template <class P>
requires std::is_same_v<std::remove_cvref_t<P>, std::string_view>
struct Held<P> {
  using type = std::string;
};

template <class T>
struct IsResult : std::false_type {};
template <class T, class E>
struct IsResult<Result<T, E>> : std::true_type {};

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

// The reply to a body's return value: a Result, or a plain value of a body that cannot fail.
template <class R>
Answer render_return(const framework::Invocation& invocation, R& returned) {
  if constexpr (IsResult<R>::value) {
    return render(invocation, returned);
  } else {
    return render_value(invocation, returned);
  }
}

// Reads the keys into the body's parameters after the first `skip` ones, then sends the Answer
// that call(arguments...) makes.
template <auto F, size_t kSkip, Key... Keys, class Call>
void read_and_call(framework::Invocation& invocation, Call&& call) {
  using Params = typename Body<decltype(F)>::Params;
  static_assert(std::tuple_size_v<Params> == kSkip + sizeof...(Keys), "one key for each argument of the body");
  [&]<size_t... I>(std::index_sequence<I...>) {
    std::tuple<std::optional<typename Held<std::tuple_element_t<kSkip + I, Params>>::type>...> slots;
    if (!(read_into(invocation, Keys.view(), std::get<I>(slots)) && ...)) return;
    send(invocation, call(std::move(*std::get<I>(slots))...));
  }
  (std::make_index_sequence<sizeof...(Keys)>{});
}

// Calls the body and makes its reply.
template <auto F, class... Args>
Answer call_body(const framework::Invocation& invocation, Args&&... args) {
  auto returned = F(std::forward<Args>(args)...);
  return render_return(invocation, returned);
}

template <auto F>
using FirstParam = std::remove_cvref_t<std::tuple_element_t<0, typename Body<decltype(F)>::Params>>;

}  // namespace command_detail

template <auto F, Key... Keys>
void plain_command(framework::Invocation& invocation) {
  command_detail::read_and_call<F, 0, Keys...>(
      invocation, [&](auto&&... args) { return command_detail::call_body<F>(invocation, std::move(args)...); });
}

template <auto F, Key... Keys>
void state_command(framework::Invocation& invocation) {
  using State = command_detail::FirstParam<F>;
  State* state = lookup_state<State>(invocation);
  if (state == nullptr) return;
  command_detail::read_and_call<F, 1, Keys...>(
      invocation, [&](auto&&... args) { return command_detail::call_body<F>(invocation, *state, std::move(args)...); });
}

template <auto F, Key... Keys>
void db_command(framework::Invocation& invocation) {
  static_assert(std::is_same_v<command_detail::FirstParam<F>, store::DbState>, "the body takes DbState& first");
  state_command<F, Keys...>(invocation);
}

template <auto F, Key... Keys>
void conn_command(framework::Invocation& invocation) {
  static_assert(std::is_same_v<command_detail::FirstParam<F>, store::Connection>, "the body takes Connection& first");
  store::DbState* state = lookup_state<store::DbState>(invocation);
  if (state == nullptr) return;
  // The reply is made while the connection is held (a query's rows are read as it is written)
  // and sent once it is released.
  command_detail::read_and_call<F, 1, Keys...>(invocation, [&](auto&&... args) {
    auto conn = store::get_conn(*state);
    if (!conn.ok()) return failure(conn.error());
    return command_detail::call_body<F>(invocation, **conn, std::move(args)...);
  });
}

template <auto F, Key... Keys>
void app_command(framework::Invocation& invocation) {
  static_assert(std::is_same_v<command_detail::FirstParam<F>, framework::AppHandle>, "the body takes AppHandle& first");
  framework::AppHandle& app = invocation.app();
  command_detail::read_and_call<F, 1, Keys...>(
      invocation, [&](auto&&... args) { return command_detail::call_body<F>(invocation, app, std::move(args)...); });
}

template <auto F, Key... Keys>
void app_state_command(framework::Invocation& invocation) {
  static_assert(std::is_same_v<command_detail::FirstParam<F>, framework::AppHandle>, "the body takes AppHandle& first");
  using State = std::remove_cvref_t<std::tuple_element_t<1, typename command_detail::Body<decltype(F)>::Params>>;
  State* state = lookup_state<State>(invocation);
  if (state == nullptr) return;
  framework::AppHandle& app = invocation.app();
  command_detail::read_and_call<F, 2, Keys...>(invocation, [&](auto&&... args) {
    return command_detail::call_body<F>(invocation, app, *state, std::move(args)...);
  });
}

// Runs `Serve` (one of the wrappers above) as a task: the arguments are read there too.
template <CommandWrapper Serve>
void task_command(framework::Invocation& invocation) {
  spawn_task(invocation, Serve);
}

}  // namespace morvane::commands
