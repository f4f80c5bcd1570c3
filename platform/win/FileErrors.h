#pragma once
// What a user is told when a file could not be written or read, in the words the class
// library's file errors use.
#include <string>

namespace platform
{

// For the errno value `err` of a failure on `file`: "Access to <file> was denied.", "Disk
// full while accessing <file>.", ...
std::string FileErrorText(int err, const std::string& file);

} // namespace platform
