/*
 * Decides whether a framework command may run for a caller. The deny-list is consulted first and
 * wins. Otherwise the command needs an allow entry whose execution context equals the caller's
 * (local or remote) and whose window or webview glob patterns match the caller's label through
 * fnmatch.
 */
#include "framework/capability.h"

#include <fnmatch.h>

namespace morvane::framework {
namespace {

bool any_matches(const std::vector<std::string>& patterns, const std::string& label) {
  // An empty label never matches, not even the pattern "*".
  if (label.empty()) return false;
  for (const auto& pattern : patterns) {
    // With no flags, '*' also matches '/' and a leading '.' inside labels.
    if (::fnmatch(pattern.c_str(), label.c_str(), 0) == 0) return true;
  }
  return false;
}

bool entry_matches(const GrantEntry& entry, const Caller& caller) {
  // A remote caller fails every local entry and a local caller every remote one, whatever the
  // patterns say.
  const bool context_ok = caller.local == (entry.context == ExecutionContext::kLocal);
  return context_ok && (any_matches(entry.windows, caller.window) || any_matches(entry.webviews, caller.webview));
}

bool listed_for(const CommandGrants& grants, std::string_view command, const Caller& caller) {
  auto it = grants.find(command);
  if (it == grants.end()) return false;
  for (const auto& entry : it->second) {
    if (entry_matches(entry, caller)) return true;
  }
  return false;
}

}  // namespace

bool command_allowed(const ResolvedCapability& capability, std::string_view command, const Caller& caller) {
  // A name on the deny-list is refused whatever its entries say.
  if (capability.denied.find(command) != capability.denied.end()) return false;
  return listed_for(capability.allowed, command, caller);
}

}  // namespace morvane::framework
