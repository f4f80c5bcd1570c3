#pragma once
// What the process writes to its standard error during a call into a library that reports only
// there (the ASPI layer says why it left a drive out on standard error): kept for the caller
// and passed on to the real standard error when the capture ends, so nothing is lost.
#include <string>

namespace outside
{

class StandardErrorCapture
{
public:
    // Starts capturing; without a temporary file to capture into, nothing is captured.
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture: the text written meanwhile, which also went on to standard error.
    std::string finish();

private:
    int saved_ = -1; // the real standard error
    int file_ = -1; // where it went meanwhile
};

// The lines of `text` that begin with `prefix`, without it, joined by "\n".
std::string LinesWithPrefix(const std::string& text, const std::string& prefix);

} // namespace outside
