// persona.h: who the assistant is to the model, in German or English, and how a question is put
// to it. The persona goes out as the generate request's `system` text; the prompt frames the
// front end's context and the question in three sections.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::assistant {

struct Persona {
  std::string_view system_prompt;  // one line, no line breaks
  std::string_view context_label;
  std::string_view question_label;
  std::string_view answer_label;
};

// English only for `lang` exactly "en"; German for everything else, none included.
const Persona& persona_for(const std::optional<std::string>& lang);

// "=== <context label> ===\n<context>\n\n=== <question label> ===\n<question>\n\n=== <answer label> ===",
// context and question inserted unchanged.
std::string question_prompt(const Persona& persona, std::string_view context, std::string_view question);

}  // namespace morvane::assistant
