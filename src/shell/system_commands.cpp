// The commands through which the front end reaches the operating system. None needs a state.
#include "framework/app_handle.h"
#include "shell/command_wrapper.h"
#include "shell/command_wrappers.h"
#include "shell/system_utilities.h"

namespace morvane::shell {

void wrap_api_device_id(Invocation& invocation) { reply_value(invocation, api_device_id()); }

void wrap_app_platform(Invocation& invocation) { reply_value(invocation, std::string(kPlatformName)); }

// The front end must not count on this reply: the process may end before it is delivered.
void wrap_app_quit(Invocation& invocation) {
  invocation.app().exit(0);
  invocation.resolve("null");
}

void wrap_open_external_url(Invocation& invocation) { serve(invocation, &open_external_url, "url"); }

void wrap_read_binary_file(Invocation& invocation) { serve(invocation, &read_binary_file, "path"); }

void wrap_write_base64_file(Invocation& invocation) { serve(invocation, &write_base64_file, "path", "base64Data"); }

void wrap_write_binary_file(Invocation& invocation) { serve(invocation, &write_binary_file, "path", "data"); }

}  // namespace morvane::shell
