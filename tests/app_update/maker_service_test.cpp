/*
 * Tests the maker-service calls for feedback and the update notice against the fixture's fake
 * server. They check the exact JSON body, the request line and headers, and how a status maps to
 * success or to an error text with a known prefix. They also check that an unreachable or
 * untrusted service fails before any request reaches the fake.
 */
#include "app_update/maker_service.h"

#include <gtest/gtest.h>

#include "maker_fixture.h"
#include "support/free_port.h"

namespace morvane::app_update {
namespace {

using testing_maker::MakerTest;
using testing_maker::ScriptedReply;

// The body lists nine members sorted by key, and the device id is cut to its first 16 characters.
// An absent category becomes "general" and an absent screenshot becomes "". The subject's spaces
// are kept and the newline in the message is escaped.
TEST(FeedbackBody, NineMembersInKeyOrder) {
  Feedback feedback{"a@b.c", " Betreff ", "Hallo\n", std::nullopt, std::nullopt};
  EXPECT_EQ(feedback_body(feedback, "0123456789abcdef0123456789abcdef"),
            R"({"app_version":"1.0.3","arch":"x86_64","category":"general","device_id":"0123456789abcdef",)"
            R"("email":"a@b.c","message":"Hallo\n","os":"linux","screenshot":"","subject":" Betreff "})");
  // A category set to the empty string is sent as "" rather than replaced by "general".
  feedback.category = "";
  feedback.screenshot = "data:image/png;base64,AA==";
  std::string body = feedback_body(feedback, "0123456789abcdef");
  EXPECT_NE(body.find(R"("category":"")"), std::string::npos);
  EXPECT_NE(body.find(R"("screenshot":"data:image/png;base64,AA==")"), std::string::npos);
}

TEST_F(MakerTest, FeedbackIsPostedAndJudgedByItsStatus) {
  server_.script("/v1/feedback", ScriptedReply::json(204, ""));
  Feedback feedback{"a@b.c", "s", "m", "bug", std::nullopt};
  auto sent = send_feedback(service_, feedback, "fedcba9876543210ffff");
  ASSERT_TRUE(sent.ok()) << sent.error().text;
  EXPECT_TRUE(*sent);
  auto request = server_.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/v1/feedback");
  EXPECT_EQ(request.headers["Host"], "api.morvane.app");
  EXPECT_EQ(request.headers["Content-Type"], "application/json");
  EXPECT_EQ(request.body, feedback_body(feedback, "fedcba9876543210"));

  server_.script("/v1/feedback", ScriptedReply::json(500, R"({"error":"x"})"));
  // A 5xx status becomes "server_error:" plus the status line; the JSON body is not used in the
  // message.
  EXPECT_EQ(send_feedback(service_, feedback, "d").error().text, "server_error:500 Internal Server Error");
  server_.script("/v1/feedback", ScriptedReply::json(299, ""));
  // Status 299 still counts as sent, which shows that the whole 2xx range is accepted.
  EXPECT_TRUE(send_feedback(service_, feedback, "d").ok());
}

// The notice's status is not judged: a 404 body is parsed and returned like a 200 one. The query
// carries the version, the OS and the architecture.
TEST_F(MakerTest, NoticeIsWhateverJsonTheServiceAnswers) {
  notice(404, R"({"latest":"1.1.0"})");
  auto found = fetch_update_notice(service_);
  ASSERT_TRUE(found.ok()) << found.error().text;
  EXPECT_EQ(*found, nlohmann::json({{"latest", "1.1.0"}}));
  EXPECT_EQ(server_.requests().at(0).target, "/v1/update/check?version=1.0.3&os=linux&arch=x86_64");

  notice(200, R"([1,"x"])");
  EXPECT_EQ(*fetch_update_notice(service_), nlohmann::json::parse(R"([1,"x"])"));
  // A body that is not JSON fails with a "parse_error:" prefix.
  notice(200, "<html>nope</html>");
  EXPECT_EQ(fetch_update_notice(service_).error().text.rfind("parse_error:", 0), 0u);
}

TEST_F(MakerTest, UnreachableService) {
  MakerService closed = service_;
  // A closed port makes the two calls fail with different prefixes: "server_unreachable:" for
  // feedback and "network_error:" for the notice.
  closed.connect_to = {"api.morvane.app:443:127.0.0.1:" + std::to_string(testing_support::closed_loopback_port())};
  Feedback feedback{"a", "s", "m", std::nullopt, std::nullopt};
  EXPECT_EQ(send_feedback(closed, feedback, "d").error().text.rfind("server_unreachable:", 0), 0u);
  EXPECT_EQ(fetch_update_notice(closed).error().text.rfind("network_error:", 0), 0u);

  MakerService untrusted = service_;  // the system's CAs do not know the test CA
  // Without ca_file only the system's CAs are used, so the handshake fails. The zero request count
  // shows that nothing reached the handler.
  untrusted.ca_file.reset();
  EXPECT_EQ(fetch_update_notice(untrusted).error().text.rfind("network_error:", 0), 0u);
  EXPECT_EQ(server_.requests().size(), 0u);
}

}  // namespace
}  // namespace morvane::app_update
