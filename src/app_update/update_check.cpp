/*
 * Answers the update check by choosing a channel and language, then asking the manifest when the
 * build has an installer kind. Without one, or when the manifest fails, it falls back to the
 * maker's notice marked as a download. A found update becomes the pending record and clears any
 * package verified earlier, while finding none clears the pending record. Each slot is locked only
 * for its one write, after the network call has returned.
 */
#include <cstdlib>

#include "app_update/maker_service.h"
#include "app_update/update_commands.h"
#include "app_update/update_manifest.h"
#include "base/unicode_space.h"
#include "base/utf8.h"
#include "store/log.h"

namespace morvane::app_update {
namespace {

// Compares `text` with an all-lowercase `lower`, folding only ASCII A to Z, so "TEST" matches
// "test" while other bytes must be equal as they are.
bool ascii_iequal(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

Result<nlohmann::json> notice_fallback(const UpdaterSettings& settings) {
  auto notice = fetch_update_notice(settings.service);
  if (!notice.ok()) return notice.error();
  nlohmann::json value = std::move(notice).value();
  // Only an object reply gets "mode": "download"; any other JSON value is passed on unchanged.
  if (value.is_object()) value["mode"] = "download";
  return value;
}

}  // namespace

std::string update_channel() {
  const char* value = std::getenv("MORVANE_UPDATE_CHANNEL");
  // An unset or non-UTF-8 variable means stable, as does any value but test; for example " Test "
  // trims and folds to test.
  if (!value || !is_valid_utf8(value)) return "stable";
  return ascii_iequal(trim_unicode_space(value), "test") ? "test" : "stable";
}

std::string update_lang(const std::optional<std::string>& lang) {
  if (!lang) return "de";
  return ascii_iequal(trim_unicode_space(*lang), "en") ? "en" : "de";
}

void log_update(framework::AppHandle& app, const std::string& message) {
  auto* db = app.state().try_get<store::DbState>();
  if (!db) return;
  auto path = store::active_db_path(*db);
  if (!path.ok()) return;
  store::log_write(*path, "INFO", "update", message);
}

Result<nlohmann::json> update_check(framework::AppHandle& app, UpdateState& state,
                                    const std::optional<std::string>& lang) {
  return update_check_with(app, state, lang, default_updater_settings());
}

Result<nlohmann::json> update_check_with(framework::AppHandle& app, UpdateState& state,
                                         const std::optional<std::string>& lang, const UpdaterSettings& settings) {
  std::string language = update_lang(lang);
  // A build without an installer kind can only point to a download, so the manifest is never
  // asked.
  if (!settings.installer_kind) return notice_fallback(settings);

  std::string address = manifest_address(settings.service, *settings.installer_kind, update_channel(), language);
  auto checked = check_manifest(settings.service, address);
  if (!checked.ok()) {
    log_update(app, "Manifest-Prüfung fehlgeschlagen, Rückfall auf Hinweis: " + checked.error().text);
    return notice_fallback(settings);
  }

  if (!checked->has_value()) {
    if (auto pending = state.pending_update.lock(); pending.ok()) **pending = std::nullopt;
    return nlohmann::json{{"available", false}, {"mode", "install"}};
  }

  const PendingUpdate& update = **checked;
  nlohmann::json reply = {{"available", true},
                          {"download_url", nullptr},
                          {"latest_version", update.version},
                          {"mode", "install"},
                          {"release_notes", update.notes ? nlohmann::json(*update.notes) : nlohmann::json(nullptr)}};
  if (auto pending = state.pending_update.lock(); pending.ok()) **pending = update;
  // A package verified for an earlier record must never be installed with this one.
  if (auto package = state.package_bytes.lock(); package.ok()) **package = std::nullopt;
  return reply;
}

}  // namespace morvane::app_update
