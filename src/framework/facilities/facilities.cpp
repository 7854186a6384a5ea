/*
 * Creates the scope and resource table that several facilities share and stores them in the
 * application's state registry. It then registers the built-in facilities, followed by the plugin
 * facilities the application has.
 */
#include "framework/facilities/facilities.h"

#include "framework/app.h"
#include "framework/facilities/fs_scope.h"
#include "framework/facilities/resources.h"

namespace morvane::framework {
namespace {

// Kept in the state registry by shared pointer, so the facilities' commands can hold them too.
struct SharedFacilityState {
  std::shared_ptr<FsScope> scope;
  std::shared_ptr<ResourceTable> resources;
};

// Dereferences without a check, so it must only be called after register_portable_facilities has
// stored the state.
SharedFacilityState& shared_state(App& app) { return *app.state().try_get<SharedFacilityState>(); }

}  // namespace

void register_portable_facilities(App& app) {
  auto state = std::make_unique<SharedFacilityState>();
  state->scope = std::make_shared<FsScope>(app.app_data_dir());
  state->resources = std::make_shared<ResourceTable>();
  // The reference is taken before the move. Only the owning pointer moves, so the object keeps its
  // address inside the registry.
  SharedFacilityState& shared = *state;
  app.state().manage(std::move(state));

  FacilityTable& table = app.facilities();
  register_app_facility(table, app);
  register_event_facility(table, app);
  register_path_facility(table, app);
  register_resources_facility(table, shared.resources);
  register_image_facility(table, shared.resources, shared.scope);
  // Each plugin facility is registered only when has_plugin reports that plugin.
  if (app.has_plugin("fs")) register_fs_facility(table, app, shared.scope, shared.resources);
  if (app.has_plugin("notification")) register_notification_facility(table, app);
  if (app.has_plugin("autostart")) register_autostart_facility(table, app);
}

FsScope& fs_scope_of(App& app) { return *shared_state(app).scope; }
ResourceTable& resources_of(App& app) { return *shared_state(app).resources; }

}  // namespace morvane::framework
