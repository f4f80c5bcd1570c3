#pragma once
// The running program taken to lie in a folder of the test's own, as a user's copy of it:
// every entry of the real program folder is linked there (the settings files left out) and
// platform::ProgramPath() names the program in it while this lives. What the program keeps
// beside itself (settings, skins, links) can then be made read-only, replaced or taken away
// without touching the build folder other tests share.
//
//     testing_support::ProgramCopy program;
//     program.write("cantrel.ini", "[settings]\nskin=0\n", 0444);
//
// Header only: the test links platform_win, as every program's tests do.
#include "platform/win/Files.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace testing_support
{

class ProgramCopy
{
public:
    ProgramCopy()
    {
        namespace fs = std::filesystem;
        const std::string real = platform::ProgramPath();
        const fs::path source = fs::path(real).parent_path();
        folder_ = dir_.path().string() + "/program/";
        fs::create_directory(folder_);
        for (const auto& entry : fs::directory_iterator(source)) {
            const std::string name = entry.path().filename().string();
            if (!isSettingsFile(name))
                fs::create_symlink(entry.path(), folder_ + name);
        }
        previous_ = platform::SetProgramPathForTests(folder_ + fs::path(real).filename().string());
    }
    ~ProgramCopy()
    {
        platform::SetProgramPathForTests(previous_);
        ::chmod(folder_.c_str(), 0755); // a test may have made it read-only
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    // The folder, with a trailing '/'.
    const std::string& folder() const { return folder_; }
    std::string file(const std::string& name) const { return folder_ + name; }
    // The program's name (its configuration folder's name).
    std::string name() const { return platform::ProgramPath().substr(folder_.size()); }
    // A file of its own in the folder (in place of a link), with `mode`.
    std::string write(const std::string& name, const std::string& bytes, unsigned mode = 0644) const
    {
        const std::string path = file(name);
        std::filesystem::remove(path);
        const std::string made = dir_.write("program/" + name, bytes);
        ::chmod(made.c_str(), mode);
        return made;
    }

    static bool isSettingsFile(const std::string& name)
    {
        return name == "zelvanesetup.ini" || name == "tessaly.ini" || name == "cantrel.ini"
            || name == "Morvell.ini";
    }

    // The permission bits of a file (0 when there is none), and those a new file gets.
    static unsigned modeOf(const std::string& path)
    {
        struct stat st {
        };
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    static unsigned newFileMode()
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }

private:
    TempDir dir_;
    std::string folder_;
    std::string previous_;
};

} // namespace testing_support
