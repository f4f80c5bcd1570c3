#include "platform/outside/ErrorCapture.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace outside
{

namespace
{

void writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

} // namespace

StandardErrorCapture::StandardErrorCapture()
{
    int data[2], stop[2];
    if (::pipe2(data, O_CLOEXEC) != 0)
        return;
    if (::pipe2(stop, O_CLOEXEC) != 0) {
        ::close(data[0]);
        ::close(data[1]);
        return;
    }
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || ::dup2(data[1], STDERR_FILENO) < 0) {
        for (int fd : { data[0], data[1], stop[0], stop[1], saved_ })
            if (fd >= 0)
                ::close(fd);
        saved_ = -1;
        return;
    }
    ::close(data[1]);
    ::fcntl(data[0], F_SETFL, O_NONBLOCK);
    read_ = data[0];
    stop_ = stop[1];
    // Both ends of the stop pipe stay open until the reader has ended: the stop sent after it
    // saw the end of the data never meets a closed pipe.
    stopRead_ = stop[0];
    const int stopRead = stopRead_;
    // Everything goes on to the real standard error as it comes (a report of a crash meanwhile
    // is not lost), and is kept.
    reader_ = std::thread([this, stopRead] {
        char buffer[4096];
        pollfd fds[2] = { { read_, POLLIN, 0 }, { stopRead, POLLIN, 0 } };
        bool stopping = false;
        for (;;) {
            if (!stopping && ::poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            stopping = stopping || (fds[1].revents & POLLIN);
            const ssize_t n = ::read(read_, buffer, sizeof buffer);
            if (n > 0) {
                writeAll(saved_, buffer, size_t(n));
                std::lock_guard<std::mutex> lock(mutex_);
                text_.append(buffer, size_t(n));
                continue;
            }
            // The end of the pipe, or nothing more to read once asked to stop (a child process
            // may still hold the pipe open).
            if (n == 0 || stopping)
                break;
        }
    });
}

StandardErrorCapture::~StandardErrorCapture()
{
    finish();
}

std::string StandardErrorCapture::finish()
{
    if (saved_ < 0)
        return {};
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    writeAll(stop_, "x", 1);
    reader_.join();
    ::close(stopRead_);
    ::close(stop_);
    ::close(read_);
    ::close(saved_);
    saved_ = read_ = stop_ = stopRead_ = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

std::string LinesWithPrefix(const std::string& text, const std::string& prefix)
{
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!out.empty())
            out += "\n";
        out += line.substr(prefix.size());
    }
    return out;
}

} // namespace outside
