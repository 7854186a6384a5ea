// app_context.h: the configuration compiled into the executable. generate_app_context builds the
// application context once, at start-up, from constants only; it does not fail and reads no file.
#pragma once

#include <string>

#include "config/asset_table.h"
#include "framework/context.h"

namespace morvane::config {

// The context the host is built from. The asset table moves into the context's provider.
framework::AppContext generate_app_context(AssetTable table = embedded_asset_table());

// The policy for pages of the embedded front end, and the one for a front end loaded from the
// development server.
framework::CspPolicy production_policy();
framework::CspPolicy development_policy();

// "name sources; name sources; ...": each directive's name followed by its sources.
std::string policy_text(const framework::CspPolicy& policy);

}  // namespace morvane::config
