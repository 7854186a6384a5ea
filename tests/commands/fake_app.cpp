#include "commands/fake_app.h"

#include <stdexcept>

#include "commands/dispatcher.h"

namespace morvane::commands::testing_app {

Call call_command_raw(FakeApp& app, const std::string& command, framework::Payload payload) {
  Call call;
  framework::Invocation invocation(command, std::move(payload), call.sink, &app);
  call.handled = invoke_handler(std::move(invocation));
  app.run_tasks();  // a task command answers when its task has run
  return call;
}

Call call_command(FakeApp& app, const std::string& command, const std::string& args_json) {
  // As the console hands them over: the checked text, parsed only when a reader asks for it.
  if (!nlohmann::json::accept(args_json)) throw std::invalid_argument("call_command: the arguments are no JSON text");
  framework::Payload payload;
  payload.set_text(args_json);
  return call_command_raw(app, command, std::move(payload));
}

}  // namespace morvane::commands::testing_app
