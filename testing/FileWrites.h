#pragma once
// Counts the times a file is written in place or put in place by a rename, from the kernel's
// notices about its folder: a settings file saved "in one replace" is written once.
//
//     testing_support::FileWrites writes(ini);
//     settings.Save();
//     EXPECT_EQ(writes.count(), 1);
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace testing_support
{

class FileWrites
{
public:
    explicit FileWrites(const std::string& path)
        : name_(std::filesystem::path(path).filename().string())
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            inotify_add_watch(
                fd_, std::filesystem::path(path).parent_path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FileWrites()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    // Writes of the file seen so far; -1 when the folder cannot be watched.
    int count()
    {
        if (fd_ < 0)
            return -1;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && name_ == e->name) {
                    // The writer of a staged file closes it after renaming it into place: that
                    // close belongs to the replace just counted.
                    const bool closeAfterMove = (e->mask & IN_CLOSE_WRITE) && movedLast_;
                    movedLast_ = (e->mask & IN_MOVED_TO) != 0;
                    if (!closeAfterMove)
                        ++count_;
                }
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return count_;
    }

private:
    std::string name_;
    int fd_ = -1;
    int count_ = 0;
    bool movedLast_ = false;
};

} // namespace testing_support
