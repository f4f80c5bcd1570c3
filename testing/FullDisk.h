#pragma once
// A folder on a full disk while the object lives:
//
//     testing_support::FullDisk full(dir.file("full"));   // the folder is made
//     ... writing a file into full.path() fails as on a full disk ...
//
// Where the process may mount (root), a small tmpfs is mounted over the folder and filled, so
// writes fail with ENOSPC as on a real full disk; elsewhere the process gets a file size
// limit of `limit` bytes instead (writes past it fail with EFBIG, SIGXFSZ ignored meanwhile),
// which the programs report the same way.
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

namespace testing_support
{

class FullDisk
{
public:
    explicit FullDisk(std::string folder, rlim_t limit = 4096)
        : folder_(std::move(folder))
    {
        std::filesystem::create_directories(folder_);
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0) {
            mounted_ = true;
            fill();
            return;
        }
        getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old_;
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk()
    {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
            return;
        }
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    const std::string& path() const { return folder_; }
    // A real full file system (ENOSPC), not a file size limit (EFBIG).
    bool mounted() const { return mounted_; }

private:
    // Takes every block of the tmpfs.
    void fill()
    {
        FILE* file = std::fopen((folder_ + "/.filler").c_str(), "wb");
        if (!file)
            return;
        static const char block[4096] = {};
        while (std::fwrite(block, 1, sizeof block, file) == sizeof block) {
        }
        std::fclose(file);
    }

    std::string folder_;
    bool mounted_ = false;
    struct rlimit old_ {
    };
    void (*handler_)(int) = nullptr;
};

} // namespace testing_support
