// dialog_answers.h: answers the program's native dialogs in the probe, as a user would, from a
// list of answers, one a line, used in order:
//   cancel        closes the dialog unanswered
//   pick PATH     picks PATH in a file dialog (a file, a folder, or the name to save as)
//   ok            presses the button of a message dialog
// Each dialog seen is printed as "morvane-dialog <json>" ({"kind","title"}, and for a save
// dialog the file name it suggests as "name") and kept for dialogs_seen(). Test-only: it lives
// in the probe, never in the program.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane::gtk_probe {

// Starts watching for dialogs on the GTK main loop (once) and adds `answers` to the queue.
void answer_dialogs(std::vector<std::string> answers);

// Adds one answer after the others (a page script saying what the user will pick next).
void queue_dialog_answer(std::string answer);

// Every dialog answered so far, in order, as printed.
nlohmann::json dialogs_seen();

}  // namespace morvane::gtk_probe
