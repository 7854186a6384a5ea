#include "commands/fake_app.h"

#include "commands/dispatcher.h"

namespace morvane::commands::testing {

Call call_command_raw(FakeApp& app, const std::string& command, framework::Payload payload) {
  Call call;
  framework::Invocation invocation(command, std::move(payload), call.sink, &app);
  call.handled = invoke_handler(std::move(invocation));
  app.run_tasks();  // a task command answers when its task has run
  return call;
}

Call call_command(FakeApp& app, const std::string& command, const std::string& args_json) {
  framework::Payload payload;
  payload.json = nlohmann::json::parse(args_json);
  return call_command_raw(app, command, std::move(payload));
}

}  // namespace morvane::commands::testing
