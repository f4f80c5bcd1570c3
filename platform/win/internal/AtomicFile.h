#pragma once
// Whole-file reads and replacements for the settings stores. Internal to platform/win.
#include <string>

// False when the file cannot be read (it then counts as empty).
bool readWholeFile(const std::string& path, std::string& bytes);
// Writes a temporary file beside `path` and renames it over `path`, keeping the old file's
// permissions; on failure the old file is untouched and the error is set.
bool replaceFile(const std::string& path, const std::string& bytes);
