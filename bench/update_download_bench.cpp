// What update_download costs beyond the transfer and the signature check it cannot avoid. A
// 50 MB package comes from a loopback HTTPS fake (in a child process, so its buffers do not count
// here) with the production host names and a test CA. BM_UpdateDownload runs the command (the
// source check, the events, the verified package kept in UpdateState); BM_BareDownload fetches the
// same bytes with a bare libcurl handle into a buffer and checks the same signature. The counter
// "peak_copies" is the most heap the call held at once, in package sizes (one copy is the aim).
// Compare the two benchmarks' times for the ratio.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app_update/minisign.h"
#include "app_update/update_commands.h"
#include "support/minisign_signer.h"
#include "support/scripted_server.h"
#include "support/test_ca.h"

namespace morvane::app_update {
namespace {

constexpr size_t kPackageBytes = 50u << 20;

size_t heap_in_use() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct Peer {
  int port = 0;
  std::string signature;
  std::string public_key;
};

// Starts the fake in a child that ends with this process, and signs the package it serves.
Peer start_peer() {
  std::string package(kPackageBytes, '\0');
  for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<char>((i * 2654435761u) >> 13);
  testing_support::MinisignSigner signer;
  Peer peer{0, signer.sign(package), signer.public_key()};
  const auto& ca = testing_support::test_ca();
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  if (::fork() == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close(fds[0]);
    testing_support::ScriptedServer server(ca.cert_file, ca.key_file);
    testing_support::ScriptedReply reply = testing_support::ScriptedReply::json(200, std::move(package));
    reply.content_type = "application/octet-stream";
    server.script("/releases/Morvane.AppImage", std::move(reply));
    int port = server.port();
    (void)!::write(fds[1], &port, sizeof port);
    ::pause();
    ::_exit(0);
  }
  ::close(fds[1]);
  if (::read(fds[0], &peer.port, sizeof peer.port) != sizeof peer.port) std::abort();
  ::close(fds[0]);
  return peer;
}

const Peer& peer() {
  static const Peer started = start_peer();
  return started;
}

std::vector<std::string> connect_to() { return {"morvane.app:443:127.0.0.1:" + std::to_string(peer().port)}; }

class CountingApp : public framework::AppHandle {
 public:
  bool emit(std::string_view, std::string) override {
    peak_ = std::max(peak_, heap_in_use());
    ++events;
    return true;
  }
  framework::Window* get_window(std::string_view) override { return nullptr; }
  void spawn(std::function<void()> task) override { task(); }
  void exit(int) override {}
  size_t peak() const { return peak_; }
  void reset_peak() { peak_ = 0; }
  size_t events = 0;

 private:
  size_t peak_ = 0;
};

void BM_UpdateDownload(benchmark::State& state) {
  UpdaterSettings settings;
  settings.service = {"https://api.morvane.app/v1", connect_to(), testing_support::test_ca().ca_file};
  settings.update_host = "morvane.app";
  settings.public_key = peer().public_key;
  CountingApp app;
  double peak_copies = 0;
  for (auto _ : state) {
    UpdateState update_state;
    **update_state.pending_update.lock() =
        PendingUpdate{"1.1.0", std::nullopt, "https://morvane.app/releases/Morvane.AppImage", peer().signature};
    size_t baseline = heap_in_use();
    app.reset_peak();
    auto done = update_download_with(app, update_state, settings);
    if (!done.ok()) state.SkipWithError(done.error().text.c_str());
    size_t peak = std::max(app.peak(), heap_in_use());
    peak_copies = std::max(peak_copies, static_cast<double>(peak - baseline) / kPackageBytes);
  }
  state.counters["peak_copies"] = peak_copies;
  state.counters["events"] = static_cast<double>(app.events) / state.iterations();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackageBytes));
}

size_t gather(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), data, data + size * count);
  return size * count;
}

void BM_BareDownload(benchmark::State& state) {
  curl_slist* mapping = curl_slist_append(nullptr, connect_to().front().c_str());
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kPackageBytes);
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, "https://morvane.app/releases/Morvane.AppImage");
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, mapping);
    curl_easy_setopt(curl, CURLOPT_CAINFO, testing_support::test_ca().ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, gather);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) state.SkipWithError(curl_easy_strerror(rc));
    if (!verify_minisign(peer().public_key, peer().signature, bytes).ok()) state.SkipWithError("signature");
  }
  curl_slist_free_all(mapping);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackageBytes));
}

BENCHMARK(BM_UpdateDownload)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDownload)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace morvane::app_update

int main(int argc, char** argv) {
  morvane::app_update::peer();  // the child is forked before any benchmark thread exists
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
