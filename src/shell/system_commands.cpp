// The commands through which the front end reaches the operating system. None needs a state.
#include "framework/app_handle.h"
#include "shell/command_wrappers.h"
#include "shell/reply.h"
#include "shell/system_utilities.h"

namespace morvane::shell {

void wrap_api_device_id(Invocation& invocation) { reply_value(invocation, api_device_id()); }

void wrap_app_platform(Invocation& invocation) { reply_value(invocation, std::string(kPlatformName)); }

// The front end must not count on this reply: the process may end before it is delivered.
void wrap_app_quit(Invocation& invocation) {
  invocation.app().exit(0);
  invocation.resolve("null");
}

}  // namespace morvane::shell
