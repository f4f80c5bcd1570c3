#pragma once
// theSettings written to "zelvanesetup.ini", at start-up and when the frame closes.

// Saves theSettings; when the file cannot be written the user is told which file and why,
// once a run (the next save fails alike). False when nothing was saved.
bool SaveSettingsOrSay();
