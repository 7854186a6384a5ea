/*
 * Builds the rejection text for a command whose state is not managed, naming both state and
 * command.
 */
#include "commands/command.h"

namespace morvane::commands {

std::string state_not_managed_text(std::string_view state_name, std::string_view command) {
  std::string text = "state `";
  text += state_name;
  text += "` is not managed for command `";
  text += command;
  text += "`";
  return text;
}

}  // namespace morvane::commands
