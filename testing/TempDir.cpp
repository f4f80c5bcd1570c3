/*
 * Makes a uniquely named folder for one test and deletes the whole tree with the object, next to
 * helpers for reading files and building fixture paths.
 */
#include "testing/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace testing_support
{

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "suite-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the name is taken from pattern only afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const
{
    std::string p = file(name);
    // Lets name contain folders, as in "program/a.ini".
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string TempDir::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool TempDir::stagedCopyLeft(const std::string& path)
{
    const std::filesystem::path p(path);
    // For "a.ini" the prefix is ".a.ini.", which the file itself does not match.
    const std::string prefix = "." + p.filename().string() + ".";
    // A folder that cannot be opened yields no entries, hence false.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(p.parent_path(), ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}

std::string sourcePath(const std::string& relative)
{
    return std::string(SUITE_SOURCE_DIR) + "/" + relative;
}

std::string buildPath(const std::string& relative)
{
    return std::string(SUITE_BINARY_DIR) + "/" + relative;
}

} // namespace testing_support
