#pragma once
// The names of the files the burner writes where the user chose: the extension a save dialog
// adds, the partner file that goes with a CUE or toc file, and the question before existing
// files are replaced.
#include "platform/win/wintypes.h"

#include <string>
#include <vector>

// `path` with `extension` (".cue") appended unless it ends in it, in any letter case.
std::string WithExtension(const std::string& path, const char* extension);
// `path` with its last three characters replaced by `tail` (x.cue gives x.bin, x.toc with
// "data" x.data).
std::string PartnerPath(const std::string& path, const char* tail);
// Asks, one file at a time, before each of `files` that exists is replaced, except `asked`
// (the name the file dialog itself asked about); true when none exists or each may go.
bool ConfirmReplace(
    HWND owner, const char* caption, const std::vector<std::string>& files, const std::string& asked);
