#pragma once
// Writes that fail as on a full disk, while the object lives:
//
//     testing_support::FullDisk full(dir.file("full"));   // the folder is made
//     ... writing a file into full.path() fails as on a full disk ...
//
// Where the process may mount (root), a small tmpfs is mounted over the folder and filled, so
// writes fail with ENOSPC as on a real full disk; elsewhere the process gets a FileSizeLimit
// instead (writes past it fail with EFBIG), which the programs report the same way.
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace testing_support
{

// A file size limit for the process: writes past `bytes` fail the way they fail on a full
// disc, without filling one (SIGXFSZ is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old_ {
    };
    void (*handler_)(int) = nullptr;
};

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
        } else {
            limit_ = std::make_unique<FileSizeLimit>(limit);
        }
    }
    ~FullDisk()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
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
        while (std::fwrite(block, 1, sizeof block, file) == sizeof block) { }
        std::fclose(file);
    }

    std::string folder_;
    bool mounted_ = false;
    std::unique_ptr<FileSizeLimit> limit_;
};

} // namespace testing_support
