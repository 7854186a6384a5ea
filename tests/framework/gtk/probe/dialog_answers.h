// dialog_answers.h: answers the program's native dialogs in the probe, as a user would, from a
// list of answers, one a line, used in order:
//   cancel        closes the dialog unanswered
//   pick PATH     picks PATH in a file dialog (a file, a folder, or the name to save as)
//   ok            presses the button of a message dialog
// Each dialog seen is printed as "morvane-dialog <json>" ({"kind","title"}). Test-only: it lives in
// the probe, never in the program.
#pragma once

#include <string>
#include <vector>

namespace morvane::gtk_probe {

// Starts watching for dialogs on the GTK main loop.
void answer_dialogs(std::vector<std::string> answers);

}  // namespace morvane::gtk_probe
