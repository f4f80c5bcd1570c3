#pragma once
// What the process writes to its standard error during a call into a library that reports only
// there (the ASPI layer says why it left a drive out on standard error): passed on to the real
// standard error as it comes, and kept for the caller.
#include <mutex>
#include <string>
#include <thread>

namespace outside
{

class StandardErrorCapture
{
public:
    // Starts capturing; when no pipe can be made, nothing is captured.
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture: the text written meanwhile.
    std::string finish();

private:
    int saved_ = -1; // the real standard error
    int read_ = -1; // the pipe standard error writes into meanwhile
    int stop_ = -1; // tells the reader to take what is left and end
    int stopRead_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::string text_;
};

// The lines of `text` that begin with `prefix`, without it, joined by "\n".
std::string LinesWithPrefix(const std::string& text, const std::string& prefix);

} // namespace outside
