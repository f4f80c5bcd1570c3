#pragma once
// The real file dialog answered as a user answers it: the next one that shows gets a name
// typed into its name field and its Open (or Save) button pressed. Tests of a road that starts
// with a file dialog use it in place of a scripted answer.
#include <string>

namespace gui_test
{

// Arms the answer: the next file dialog that shows within `ms` milliseconds takes `typed`
// (a full path, or a name relative to the folder it shows).
void typeIntoNextFileDialog(const std::string& typed, int ms = 60000);
// Whether the armed answer was given.
bool fileDialogAnswered();

} // namespace gui_test
