#pragma once
// A fresh folder under the system temporary folder, removed with everything in it
// when the object goes away.
#include <filesystem>
#include <string>

namespace testing_support
{

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of a file inside the folder, as a string.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes a file inside the folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // Reads a whole file; empty when it does not exist.
    static std::string read(const std::string& path);
    // True when a staged copy of `path` (platform::StagedFile's private file) was left beside it.
    static bool stagedCopyLeft(const std::string& path);

private:
    std::filesystem::path path_;
};

// A path inside the source tree, for committed fixtures ("engine/disc/tests/fixtures/a.cue").
std::string sourcePath(const std::string& relative);
// A path inside the build tree, for generated fixtures.
std::string buildPath(const std::string& relative);

} // namespace testing_support
