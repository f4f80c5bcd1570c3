#pragma once
// Running outside programs: an argument vector (never a shell line), the child's output
// read line by line on the calling thread, and a cancel test polled while it runs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace outside
{

enum class ChildStream { Output, Error };

struct ChildResult {
    enum class Status {
        Failed, // the program could not be started or followed; `error` says why
        Exited, // `exitCode` holds its exit status
        Signalled, // killed by `signal` (not by us)
        Cancelled, // stopped because the cancel test said so
    };
    Status status = Status::Failed;
    int exitCode = -1;
    int signal = 0;
    std::string error;

    bool succeeded() const { return status == Status::Exited && exitCode == 0; }
};

struct ChildOptions {
    // Called for every line the child writes, without its line end ('\n', '\r' or "\r\n").
    // Over-long lines are handed on in pieces of `maxLine` bytes.
    std::function<void(ChildStream, std::string_view)> onLine;
    // Polled between reads; returning true stops the child (and its process group).
    std::function<bool()> cancelled;
    // Entries "NAME=value" put over the parent's environment.
    std::vector<std::string> environment;
    // Empty: the parent's working folder.
    std::string workingDirectory;
    // File read as the child's standard input; empty: /dev/null.
    std::string inputFile;
    int pollMilliseconds = 50;
    // After output was read, the time to let more gather before the next read: a child that
    // writes many short lines is then read in a few large pieces, not woken for line by line
    // (at most pollMilliseconds; 0 reads whatever comes at once).
    int gatherMilliseconds = 0;
    size_t maxLine = 64 * 1024;
};

// Runs argv[0] (looked up in PATH when it holds no '/') with the arguments that follow,
// standard input from `inputFile` or /dev/null, and waits for it to end. The child is killed
// when the calling thread ends, so a program killed meanwhile leaves nothing running.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// Starts a program that may outlive the call (a desktop handler) with its output discarded.
// It is reaped by a later call, or by WaitForDetachedChildren.
bool StartDetachedChild(const std::vector<std::string>& argv, std::string* error = nullptr);

// Starts a desktop handler (xdg-open and the like) and gives it `graceMs` to fail: false with
// the reason when it cannot be started or ends unsuccessfully within that time; true when it
// succeeded or is still running (then it is reaped like a detached child).
bool StartDesktopHandler(const std::vector<std::string>& argv, int graceMs, std::string* error = nullptr);

// Waits for every child started with StartDetachedChild; returns how many were reaped.
int WaitForDetachedChildren();

} // namespace outside
