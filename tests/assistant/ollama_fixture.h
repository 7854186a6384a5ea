// ollama_fixture.h: a scripted language-model server on loopback and the endpoint that points the
// assistant commands at it.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "assistant/ollama.h"
#include "support/free_port.h"
#include "support/scripted_server.h"

namespace morvane::assistant::testing_ollama {

using testing_support::ScriptedReply;
using testing_support::ScriptedServer;

class OllamaTest : public ::testing::Test {
 protected:
  OllamaEndpoint endpoint() const { return {server_.base_url()}; }
  static OllamaEndpoint stopped_endpoint() {
    return {"http://127.0.0.1:" + std::to_string(testing_support::closed_loopback_port())};
  }
  // A generate answer whose `response` is `text`.
  void answer(const std::string& text) {
    server_.script("/api/generate",
                   ScriptedReply::json(200, nlohmann::json{{"response", text}, {"done", true}}.dump()));
  }
  // The body of the n-th request, parsed.
  nlohmann::json sent(size_t n = 0) const { return nlohmann::json::parse(server_.requests().at(n).body); }

  ScriptedServer server_;
};

}  // namespace morvane::assistant::testing_ollama
