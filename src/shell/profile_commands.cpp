// The profiles that share the data folder: list, create, edit, delete and switch between them.
#include "shell/command_wrapper.h"
#include "shell/command_wrappers.h"
#include "store/profiles.h"

namespace morvane::shell {

void wrap_profile_switch(Invocation& invocation) { serve_db(invocation, &store::profile_switch, "profileId"); }

void wrap_profiles_create(Invocation& invocation) {
  serve_db(invocation, &store::profiles_create, "name", "password", "color");
}

void wrap_profiles_delete(Invocation& invocation) {
  serve_db(invocation, &store::profiles_delete, "profileId", "password");
}

void wrap_profiles_list(Invocation& invocation) { serve_db(invocation, &store::profiles_list); }

void wrap_profiles_update(Invocation& invocation) {
  serve_db(invocation, &store::profiles_update, "profileId", "name", "color", "image");
}

}  // namespace morvane::shell
