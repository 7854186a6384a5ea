// capability.h: the resolved permissions of the front end for the framework's own commands
// ("plugin:<facility>|<command>") and the check in front of every such call. The application's own
// commands stand outside it. Built once from constants (config/), read-only afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/invocation.h"

namespace morvane::framework {

// Where a granted call may come from: the application's own pages, or remote pages.
enum class ExecutionContext { kLocal, kRemote };

struct GrantEntry {
  std::vector<std::string> windows;   // glob patterns of window labels
  std::vector<std::string> webviews;  // glob patterns of webview labels
  std::optional<uint64_t> scope;      // a key of ResolvedCapability::command_scopes
  ExecutionContext context = ExecutionContext::kLocal;
  bool operator==(const GrantEntry&) const = default;
};

struct ScopeValues {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  bool operator==(const ScopeValues&) const = default;
};

// std::map<std::string> orders its keys by byte value, the order the lists are kept in.
using CommandGrants = std::map<std::string, std::vector<GrantEntry>, std::less<>>;

struct ResolvedCapability {
  CommandGrants allowed;
  CommandGrants denied;  // wins over `allowed`
  std::map<uint64_t, ScopeValues> command_scopes;
  std::map<std::string, ScopeValues> global_scopes;  // by facility key
  bool app_permissions = false;                      // whether the application's commands are listed too
};

// True when the framework command `command` may run for `caller`: it is not denied, and one of its
// allow entries matches the caller's window (or webview) and its page's context.
bool command_allowed(const ResolvedCapability& capability, std::string_view command, const Caller& caller);

}  // namespace morvane::framework
