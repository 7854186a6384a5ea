/*
 * Tests the assistant commands that talk to a local Ollama server. model_in_tags decides from an
 * /api/tags answer whether kOllamaModel is present. ai_status_at turns one tags request into the
 * online and modelReady flags. ollama_start launches the ollama program found on PATH.
 * ollama_pull_model_at streams /api/pull progress lines as app events. The OllamaTest fixture
 * gives each test a ScriptedServer: the test scripts a reply per path before calling, and
 * requests() records what the command sent. stopped_endpoint() is the address whose results the
 * tests expect to be the offline ones.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "assistant/assistant_commands.h"
#include "json/value_writer.h"
#include "ollama_fixture.h"
#include "support/recording_app.h"
#include "support/temp_dir.h"

namespace morvane::assistant {
namespace {

using testing_ollama::OllamaTest;
using testing_ollama::ScriptedReply;
using testing_ollama::ScriptedServer;
using namespace std::chrono_literals;

// One row of the model_in_tags table: the parsed tags answer and whether kOllamaModel must be
// found in it.
struct TagsCase {
  const char* name;
  nlohmann::json answer;
  bool ready;
};

// As the rows show, matching ignores case and surrounding blanks and checks both the "name" and
// "model" keys of every element. A non-string value is passed over rather than ending the search.
// The whole id, tag included, must match. Anything but an object holding a "models" array is no
// match.
const TagsCase kTagsCases[] = {
    {"name_matches", {{"models", {{{"name", "gemma4:e4b"}}}}}, true},
    {"model_only_in_other_case_with_blanks", {{"models", {{{"model", " GEMMA4:E4B\t"}}}}}, true},
    {"later_element_matches", {{"models", {{{"name", 5}}, {{"name", "llama"}, {"model", "gemma4:e4b"}}}}}, true},
    {"no_tag_is_no_match", {{"models", {{{"name", "gemma4"}}}}}, false},
    {"longer_tag_is_no_match", {{"models", {{{"name", "gemma4:e4b-instruct"}}}}}, false},
    {"latest_is_no_match", {{"models", {{{"name", "gemma4:latest"}}}}}, false},
    {"empty_models", {{"models", nlohmann::json::array()}}, false},
    {"models_not_an_array", {{"models", {{"name", "gemma4:e4b"}}}}, false},
    {"not_an_object", nlohmann::json::array({"gemma4:e4b"}), false},
};

class ModelInTags : public ::testing::TestWithParam<TagsCase> {};
TEST_P(ModelInTags, MatchesTable) { EXPECT_EQ(model_in_tags(GetParam().answer, kOllamaModel), GetParam().ready); }
// The printer lambda turns each row's name into the test name, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(All, ModelInTags, ::testing::ValuesIn(kTagsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An id without a tag is taken as its ":latest" form, still ignoring case and blanks. An id with
// another tag does not match a ":latest" entry.
TEST(ModelInTagsId, AnIdWithoutTagAlsoMatchesLatest) {
  nlohmann::json answer = {{"models", {{{"name", "Llama3:Latest"}}}}};
  EXPECT_TRUE(model_in_tags(answer, " llama3 "));
  EXPECT_FALSE(model_in_tags(answer, "llama3:8b"));
}

TEST_F(OllamaTest, StatusOnlineAndReady) {
  server_.script("/api/tags", ScriptedReply::json(200, R"({"models":[{"name":"gemma4:e4b"}]})"));
  auto status = ai_status_at(endpoint());
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(json::json_text(*status), R"({"modelReady":true,"online":true})");
  // The tags query must be a GET.
  EXPECT_EQ(server_.requests().at(0).method, "GET");

  // Scripting the same path again replaces its reply. An unparsable body still means the server
  // answered, so only modelReady drops.
  server_.script("/api/tags", ScriptedReply::json(200, "not json"));
  EXPECT_EQ(json::json_text(*ai_status_at(endpoint())), R"({"modelReady":false,"online":true})");
  // A non-success status counts as offline, even when the body would list the model.
  server_.script("/api/tags", ScriptedReply::json(500, R"({"models":[{"name":"gemma4:e4b"}]})"));
  EXPECT_EQ(json::json_text(*ai_status_at(endpoint())), R"({"modelReady":false,"online":false})");
  server_.script("/api/tags", ScriptedReply::json(404, "{}"));
  EXPECT_EQ(json::json_text(*ai_status_at(endpoint())), R"({"modelReady":false,"online":false})");
  EXPECT_EQ(json::json_text(*ai_status_at(stopped_endpoint())), R"({"modelReady":false,"online":false})");
}

// A status held back 2.5 s is past the limit and reads as fully offline. A status that comes at
// once, with the body stalled 2.5 s in the middle of the list, reads as online but without the
// model.
TEST_F(OllamaTest, StatusWithinTwoSeconds) {
  ScriptedReply late_status = ScriptedReply::json(200, R"({"models":[{"name":"gemma4:e4b"}]})");
  late_status.before_status = 2500ms;
  server_.script("/api/tags", late_status);
  EXPECT_EQ(json::json_text(*ai_status_at(endpoint())), R"({"modelReady":false,"online":false})");

  ScriptedReply late_list;
  // The split falls inside the JSON, so neither chunk parses on its own.
  late_list.chunks = {R"({"models":[{"name":)", R"("gemma4:e4b"}]})"};
  late_list.between_chunks = 2500ms;
  server_.script("/api/tags", late_list);
  EXPECT_EQ(json::json_text(*ai_status_at(endpoint())), R"({"modelReady":false,"online":true})");
}

// A stand-in "ollama" on PATH that records its arguments, and PATH restored afterwards.
class OllamaStart : public ::testing::Test {
 protected:
  // An unset PATH is saved as empty, so TearDown then leaves PATH set to an empty string.
  void SetUp() override { saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : ""; }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  // Writes the script as "ollama" in the temporary folder and puts that folder first on PATH, so a
  // lookup finds it before any other. mode lets a test make it non-executable.
  void install(const std::string& script, mode_t mode = 0755) {
    std::ofstream(dir_ / "ollama") << script;
    ::chmod((dir_ / "ollama").c_str(), mode);
    ::setenv("PATH", (dir_.path().string() + ":" + saved_path_).c_str(), 1);
  }

  // Children of this process that have ended and not been reaped.
  static int zombie_children() {
    int zombies = 0;
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = ::readdir(proc)) {
      std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
      std::string pid, comm, state, ppid;
      // /proc entries that are not processes have no stat file, so the extraction fails and they
      // are skipped. Only entries in state Z whose parent is this process count.
      if (stat >> pid >> comm >> state >> ppid && state == "Z" && ppid == std::to_string(::getpid())) ++zombies;
    }
    ::closedir(proc);
    return zombies;
  }

  testing_support::TempDir dir_;
  std::string saved_path_;
};

TEST_F(OllamaStart, StartsServeWithoutAShellAndReapsIt) {
  std::string marker = (dir_ / "started").string();
  // The streams are read before any redirection of the script's own.
  install(
      "#!/bin/sh\nstreams=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) $(readlink /proc/$$/fd/2)\"\n"
      "printf '%s|' \"$@\" > '" +
      marker + ".tmp'\necho \"$streams\" > '" + marker + ".fds'\nmv '" + marker + ".tmp' '" + marker + "'\n");
  // The command answers "ok" before the script has necessarily run, so the marker is polled below
  // for up to 200 × 10 ms = 2 s.
  auto started = ollama_start();
  ASSERT_TRUE(started.ok()) << started.error().text;
  EXPECT_EQ(*started, "ok");
  // The script writes to marker.tmp and then renames it, so once the marker exists its content is
  // complete.
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(10ms);
  // One argument, "serve", reached the program; printf ends each argument with "|".
  EXPECT_EQ(testing_support::read_file(marker), "serve|");
  // All three standard streams of the child point at /dev/null.
  EXPECT_EQ(testing_support::read_file(marker + ".fds"), "/dev/null /dev/null /dev/null\n");
  // The program must reap its child itself; a zombie still present after about 2 s fails the test.
  for (int i = 0; i < 200 && zombie_children() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(zombie_children(), 0);
}

// A PATH holding only the empty temporary folder finds no program. A file that is present but mode
// 0644 fails with a "start_failed:" text plus a detail.
TEST_F(OllamaStart, MissingOrUnstartableProgram) {
  ::setenv("PATH", dir_.path().c_str(), 1);
  EXPECT_EQ(ollama_start().error().text, "ollama_not_installed");
  install("#!/bin/sh\n", 0644);
  std::string failed = ollama_start().error().text;
  EXPECT_EQ(failed.rfind("start_failed:", 0), 0u) << failed;
}

// Scripts /api/pull as an NDJSON stream of the given chunks, 5 ms apart. It then runs the pull
// against endpoint with a fresh RecordingApp, stores the command's result in reply, and returns
// every ollama-pull-progress payload in order.
std::vector<std::string> pull_lines(const std::vector<std::string>& chunks, ScriptedServer& server,
                                    const OllamaEndpoint& endpoint, Result<std::string>* reply) {
  ScriptedReply stream;
  stream.chunks = chunks;
  stream.between_chunks = 5ms;
  stream.content_type = "application/x-ndjson";
  server.script("/api/pull", stream);
  testing_support::RecordingApp app;
  *reply = ollama_pull_model_at(app, endpoint);
  return app.payloads("ollama-pull-progress");
}

TEST_F(OllamaTest, PullSendsOneEventPerLineThenOk) {
  // Starts as an error, so an ok afterwards can only come from the pull.
  Result<std::string> reply = CommandError{""};
  // The lines are split across chunks in the middle of words and objects. An empty line and a \r\n
  // ending are also present, yet exactly one event per non-empty line is expected.
  auto events = pull_lines({"{\"status\":\"pulling manifest\"}\n{\"status\":\"downl", "oading\",\"completed\":10,",
                            "\"total\":100}\n\n{\"status\":\"success\"}\r\n"},
                           server_, endpoint(), &reply);
  ASSERT_TRUE(reply.ok()) << reply.error().text;
  EXPECT_EQ(*reply, "ok");
  // Each event carries completed, status and total; a missing number becomes 0.
  EXPECT_EQ(events, (std::vector<std::string>{R"({"completed":0,"status":"pulling manifest","total":0})",
                                              R"({"completed":10,"status":"downloading","total":100})",
                                              R"({"completed":0,"status":"success","total":0})"}));
  // The request is a POST naming the model in a JSON body.
  EXPECT_EQ(server_.requests().at(0).body, R"({"name":"gemma4:e4b"})");
  EXPECT_EQ(server_.requests().at(0).method, "POST");
}

TEST_F(OllamaTest, PullEndsWithoutSuccess) {
  Result<std::string> reply = CommandError{""};
  // An error line still produces an event, with an empty status, and the result becomes
  // pull_failed: followed by the error text.
  auto events = pull_lines({"{\"error\":\"model not found\"}\n"}, server_, endpoint(), &reply);
  EXPECT_EQ(events, (std::vector<std::string>{R"({"completed":0,"status":"","total":0})"}));
  EXPECT_EQ(reply.error().text, "pull_failed:model not found");

  // A negative or fractional number becomes 0. The final success line has no newline and yields no
  // event, so no success is counted.
  events = pull_lines({"{\"status\":\"pulling\",\"completed\":-1,\"total\":2.5}\n{\"status\":\"success\"}"}, server_,
                      endpoint(), &reply);
  EXPECT_EQ(events, (std::vector<std::string>{R"({"completed":0,"status":"pulling","total":0})"}));
  EXPECT_EQ(reply.error().text, "pull_failed:no success status received");

  // A 250-character error is cut to 200 in the result. The line after it still produces an event,
  // giving 2 in all.
  events = pull_lines({"{\"error\":\"" + std::string(250, 'e') + "\"}\n", "{\"status\":\"x\"}\n"}, server_, endpoint(),
                      &reply);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(reply.error().text, "pull_failed:" + std::string(200, 'e'));
}

TEST_F(OllamaTest, PullFailures) {
  testing_support::RecordingApp app;
  // A pull against the stopped endpoint reports ollama_not_installed.
  EXPECT_EQ(ollama_pull_model_at(app, stopped_endpoint()).error().text, "ollama_not_installed");

  server_.script("/api/pull", ScriptedReply::json(500, R"({"error":"x"})"));
  // An HTTP error gives "HTTP <code>" plus the body's error field. A body that is not such JSON is
  // used raw, cut to 200 characters.
  EXPECT_EQ(ollama_pull_model_at(app, endpoint()).error().text, "pull_failed:HTTP 500 x");
  server_.script("/api/pull", ScriptedReply::json(404, std::string(300, 'p')));
  EXPECT_EQ(ollama_pull_model_at(app, endpoint()).error().text, "pull_failed:HTTP 404 " + std::string(200, 'p'));

  // The reply announces 1000 bytes and closes early. The whole success line before the cut is
  // seen, but the broken stream still makes the result a stream_error.
  ScriptedReply cut;
  cut.chunks = {"{\"status\":\"success\"}\n{\"status\":\"verif"};
  cut.cut_short = true;
  cut.announced_length = 1000;
  server_.script("/api/pull", cut);
  std::string broken = ollama_pull_model_at(app, endpoint()).error().text;
  EXPECT_EQ(broken.rfind("stream_error:", 0), 0u) << broken;
  EXPECT_EQ(app.payloads("ollama-pull-progress").size(), 1u);  // the one whole line before the cut
}

}  // namespace
}  // namespace morvane::assistant
