/*
 * Tests the HTTP client against a local scripted server. Each test scripts replies per path, with
 * delays, chunking, an early cut or TLS, and then runs one fetch. It checks the Outcome's stage,
 * head, flags and error text against what the server recorded. The fetch helper wraps
 * HttpClient::create, Url::parse and HttpClient::fetch, so a test supplies only a URL, options and
 * a request. The handler test calls send directly with StreamHandlers instead. Stage separates a
 * failure before the status line (kBeforeStatus) from one after the head arrived (kBody).
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/free_port.h"
#include "support/scripted_server.h"
#include "support/test_ca.h"

namespace morvane::net {
namespace {

using testing_support::ScriptedReply;
using testing_support::ScriptedServer;
using namespace std::chrono_literals;

// Keeps the Outcome together with the body text the client wrote, so a test can inspect a partial
// body after a failure.
struct Fetched {
  Outcome outcome;
  std::string body;
};

// Creation and parse are checked with EXPECT rather than ASSERT, because gtest's ASSERT macros
// cannot be used in a function that returns a value. The URL text goes into the failure message.
Fetched fetch(const std::string& url_text, ClientOptions options = {}, Request request = {}) {
  auto client = HttpClient::create(std::move(options));
  EXPECT_TRUE(client.ok());
  auto url = Url::parse(url_text);
  EXPECT_TRUE(url.ok()) << url_text;
  Fetched fetched;
  // The body is passed by reference and filled as data arrives, so anything received before a
  // failure stays in fetched.body.
  fetched.outcome = client->fetch(*url, request, fetched.body);
  return fetched;
}

TEST(HttpClient, GathersTheWholeAnswer) {
  ScriptedServer server;
  ScriptedReply reply = ScriptedReply::json(201, "");
  // Two chunks are sent 20 ms apart, so the body check confirms that the client joins them rather
  // than stopping after the first read.
  reply.chunks = {"{\"a\":", "1}"};
  reply.between_chunks = 20ms;
  server.script("/x", reply);
  Fetched got = fetch(server.base_url() + "/x");
  ASSERT_TRUE(got.outcome.complete()) << got.outcome.error_text;
  EXPECT_EQ(got.outcome.head->status, 201);
  EXPECT_TRUE(got.outcome.head->success());
  EXPECT_EQ(got.body, "{\"a\":1}");
  // The server records each request; target is the path the client asked for.
  EXPECT_EQ(server.requests().at(0).target, "/x");
}

TEST(HttpClient, TellsAFailureBeforeTheStatusFromOneInTheBody) {
  ScriptedServer server;
  ScriptedReply slow_status = ScriptedReply::json(200, "{}");
  // The status line is held back 2 s, far past the 300 ms timeout set below, so the timeout fires
  // in kBeforeStatus.
  slow_status.before_status = 2s;
  server.script("/slow-status", slow_status);
  ScriptedReply slow_body;
  slow_body.chunks = {"{\"models\":", "[]}"};
  // Here the head and first chunk arrive at once and the 2 s pause falls between chunks, so the
  // same timeout lands in kBody with the head already known.
  slow_body.between_chunks = 2s;
  server.script("/slow-body", slow_body);
  ScriptedReply cut;
  cut.chunks = {"{\"resp"};
  cut.cut_short = true;
  // The reply announces 100 bytes but sends 6 and closes, so this failure is a truncated body
  // rather than a timeout; it runs with default options.
  cut.announced_length = 100;
  server.script("/cut", cut);

  ClientOptions short_limit;
  short_limit.timeout = 300ms;
  Fetched before = fetch(server.base_url() + "/slow-status", short_limit);
  EXPECT_EQ(before.outcome.stage, Stage::kBeforeStatus);
  // A timeout after connecting does not set no_connection; that flag belongs to connections that
  // never open, as the refused-port test shows.
  EXPECT_FALSE(before.outcome.no_connection);
  EXPECT_FALSE(before.outcome.error_text.empty());

  Fetched during = fetch(server.base_url() + "/slow-body", short_limit);
  EXPECT_EQ(during.outcome.stage, Stage::kBody);
  ASSERT_TRUE(during.outcome.head);
  EXPECT_EQ(during.outcome.head->status, 200);
  // Only the first chunk, delivered before the timeout, is in the body.
  EXPECT_EQ(during.body, "{\"models\":");

  Fetched broken = fetch(server.base_url() + "/cut");
  EXPECT_EQ(broken.outcome.stage, Stage::kBody);
  EXPECT_FALSE(broken.outcome.error_text.empty());
}

TEST(HttpClient, ARefusedConnectionIsNoConnection) {
  Fetched got = fetch("http://127.0.0.1:" + std::to_string(testing_support::closed_loopback_port()) + "/");
  EXPECT_EQ(got.outcome.stage, Stage::kBeforeStatus);
  EXPECT_TRUE(got.outcome.no_connection);
  // Matching "onnect" accepts both the capitalised and the lower-case spelling in the error text.
  EXPECT_NE(got.outcome.error_text.find("onnect"), std::string::npos) << got.outcome.error_text;
}

TEST(HttpClient, PostsWithoutWaitingForContinue) {
  ScriptedServer server;
  server.script("/post", ScriptedReply::json(200, "{}"));
  Request post;
  post.method = "POST";
  post.headers = {"Content-Type: application/json"};
  // The checks below confirm that all 200000 bytes arrived and that no Expect header was sent, so
  // the client did not wait for a 100 Continue answer.
  post.body = std::string(200000, 'x');
  Fetched got = fetch(server.base_url() + "/post", {}, post);
  ASSERT_TRUE(got.outcome.complete()) << got.outcome.error_text;
  auto received = server.requests().at(0);
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.body.size(), 200000u);
  EXPECT_EQ(received.headers.count("Expect"), 0u);
  EXPECT_EQ(received.headers["Content-Type"], "application/json");
}

TEST(HttpClient, AHandlerStopsTheTransfer) {
  ScriptedServer server;
  server.script("/x", ScriptedReply::json(500, "{\"error\":\"x\"}"));
  auto client = HttpClient::create({});
  auto url = Url::parse(server.base_url() + "/x");
  StreamHandlers handlers;
  long seen = 0;
  // Returning false from on_head stops the transfer; the outcome reports stopped, with stage kBody
  // because the head was already read.
  handlers.on_head = [&](const ResponseHead& head) {
    seen = head.status;
    return false;
  };
  Outcome outcome = client->send(*url, Request{}, handlers);
  EXPECT_EQ(seen, 500);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stage, Stage::kBody);
}

TEST(HttpClient, LoopbackClientsBypassAProxy) {
  ScriptedServer server;
  server.script("/x", ScriptedReply::json(200, "{}"));
  // The proxy points at a loopback port that refuses connections, so any request routed through it
  // cannot complete. no_proxy and NO_PROXY are cleared so that neither one exempts loopback.
  std::string dead_proxy = "http://127.0.0.1:" + std::to_string(testing_support::closed_loopback_port());
  ::setenv("http_proxy", dead_proxy.c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  // bypass_proxy makes this fetch ignore http_proxy; the next fetch, with default options, goes
  // through the dead proxy and must fail.
  ClientOptions direct;
  direct.bypass_proxy = true;
  Fetched bypassed = fetch(server.base_url() + "/x", direct);
  Fetched proxied = fetch(server.base_url() + "/x");
  ::unsetenv("http_proxy");
  // http_proxy is unset before the checks, so a failed expectation does not leave it set for later
  // tests.
  EXPECT_TRUE(bypassed.outcome.complete()) << bypassed.outcome.error_text;
  EXPECT_FALSE(proxied.outcome.complete());
}

TEST(HttpClient, VerifiesTlsPeersAgainstTheNamedCa) {
  const auto& ca = testing_support::test_ca();
  ScriptedServer server(ca.cert_file, ca.key_file);
  server.script("/v1/x", ScriptedReply::json(200, "{}"));
  // The mapping has the form host:port:address:port; it sends the named host's port 443 to the
  // local server, so the certificate is still checked against the host name.
  std::string mapping = "api.morvane.app:443:127.0.0.1:" + std::to_string(server.port());

  ClientOptions trusted;
  trusted.protocols = "https";
  trusted.connect_to = {mapping};
  // ca_file names the test CA that signed the server certificate.
  trusted.ca_file = ca.ca_file;
  Fetched ok = fetch("https://api.morvane.app/v1/x", trusted);
  EXPECT_TRUE(ok.outcome.complete()) << ok.outcome.error_text;

  ClientOptions system_store = trusted;
  // With ca_file unset, the test CA is not trusted and the handshake fails before any status
  // arrives.
  system_store.ca_file.reset();
  Fetched refused = fetch("https://api.morvane.app/v1/x", system_store);
  EXPECT_EQ(refused.outcome.stage, Stage::kBeforeStatus);

  // The certificate names the maker's hosts, not the address the bytes come from.
  ClientOptions by_address = trusted;
  by_address.connect_to.clear();
  Fetched wrong_name = fetch(server.base_url() + "/v1/x", by_address);
  EXPECT_EQ(wrong_name.outcome.stage, Stage::kBeforeStatus);

  // protocols limits the client to https, so the plain http URL is refused before any request is
  // sent.
  ClientOptions https_only = trusted;
  Fetched plain = fetch("http://api.morvane.app/v1/x", https_only);
  EXPECT_EQ(plain.outcome.stage, Stage::kBeforeStatus);
  // Only the first, trusted fetch reaches the handler; the other three attempts never deliver a
  // request.
  EXPECT_EQ(server.request_count("/v1/x"), 1u);
}

}  // namespace
}  // namespace morvane::net
