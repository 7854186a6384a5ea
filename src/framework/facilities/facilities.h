// facilities.h: registration of the framework's facilities, one file each. The display-free ones
// serve both hosts; the GTK host adds its own (dialog, window, webview) in framework/gtk/.
#pragma once

#include <memory>

#include "framework/facility.h"

namespace morvane::framework {

class App;
class FsScope;
class ResourceTable;

// The built-in modules app, event, path, image and resources, and, for the plugins the builder
// named, fs, notification and autostart. The shared FsScope and ResourceTable go into the
// application's state registry, where the hosts' facilities find them.
void register_portable_facilities(App& app);

void register_app_facility(FacilityTable& table, App& app);
void register_event_facility(FacilityTable& table, App& app);
void register_path_facility(FacilityTable& table, App& app);
void register_resources_facility(FacilityTable& table, std::shared_ptr<ResourceTable> resources);
void register_image_facility(FacilityTable& table, std::shared_ptr<ResourceTable> resources,
                             std::shared_ptr<FsScope> scope);
void register_fs_facility(FacilityTable& table, App& app, std::shared_ptr<FsScope> scope,
                          std::shared_ptr<ResourceTable> resources);
void register_notification_facility(FacilityTable& table, App& app);
void register_autostart_facility(FacilityTable& table, App& app);

// The application's FsScope and ResourceTable (present once the application is built).
FsScope& fs_scope_of(App& app);
ResourceTable& resources_of(App& app);

}  // namespace morvane::framework
