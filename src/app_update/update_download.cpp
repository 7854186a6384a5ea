/*
 * Downloads the package for the pending update. The record is copied out under its lock, and the
 * lock is released before the transfer, which sends progress events. Only a verified package is
 * stored, paired with that copied record, so a check that replaced the record meanwhile leaves the
 * package uninstallable.
 */
#include "app_update/update_commands.h"
#include "json/writer.h"

namespace morvane::app_update {

Result<void> update_download(framework::AppHandle& app, UpdateState& state) {
  return update_download_with(app, state, default_updater_settings());
}

Result<void> update_download_with(framework::AppHandle& app, UpdateState& state, const UpdaterSettings& settings) {
  PendingUpdate update;
  {
    auto pending = state.pending_update.lock();
    if (!pending.ok()) return pending.error();
    if (!**pending) return CommandError{"update_none"};
    update = ***pending;
  }

  // The payload is written by hand, for example {"downloaded":4096,"total":null} when no length
  // was announced.
  auto progress = [&app](uint64_t downloaded, std::optional<uint64_t> total) {
    std::string payload = "{\"downloaded\":";
    json::write_uint(payload, downloaded);
    payload += ",\"total\":";
    if (total)
      json::write_uint(payload, *total);
    else
      json::write_null(payload);
    payload += '}';
    app.emit("update-progress", std::move(payload));  // an event that cannot be delivered changes nothing
  };
  Download download = download_package(settings, update, progress);

  if (download.failure) {
    const DownloadFailure& failure = *download.failure;
    if (failure.kind == DownloadFailure::Kind::kBadSource) {
      log_update(app, "Update abgelehnt, Quelle nicht erlaubt: " + failure.text);
      return CommandError{"update_bad_source"};
    }
    // A signature failure gets a fixed code, while a transfer failure carries its text after
    // "update_download:".
    std::string code =
        failure.kind == DownloadFailure::Kind::kSignature ? "update_signature" : "update_download:" + failure.text;
    log_update(app, "Update-Download fehlgeschlagen: " + code);
    return CommandError{code};
  }

  {
    auto package = state.package_bytes.lock();
    if (!package.ok()) return package.error();
    **package = VerifiedPackage{update, std::move(download.bytes)};
  }
  log_update(app, "Update " + update.version + " heruntergeladen und Signatur geprüft");
  return success();
}

}  // namespace morvane::app_update
