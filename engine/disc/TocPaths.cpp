/*
 * Joins track file names to a toc file's folder and takes that folder off again by path
 * arithmetic; an empty folder, which is also what a failed folder lookup gives, makes both
 * conversions return the name unchanged.
 */
#include "engine/disc/TocPaths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string tocFolderOf(const std::string& tocPath)
{
    if (tocPath.empty())
        return {};
    std::error_code ec;
    const fs::path p(tocPath);
    const fs::path folder = p.has_parent_path() ? fs::absolute(p.parent_path(), ec) : fs::current_path(ec);
    return ec ? std::string() : folder.lexically_normal().string();
}

std::string resolveTocName(const std::string& name, const std::string& tocFolder)
{
    if (name == "-" || name.empty() || name[0] == '/' || tocFolder.empty())
        return name;
    return (fs::path(tocFolder) / name).lexically_normal().string();
}

std::string tocNameFor(const std::string& name, const std::string& tocFolder)
{
    if (name == "-" || name.empty() || tocFolder.empty())
        return name;
    std::error_code ec;
    const fs::path file = fs::absolute(name, ec).lexically_normal();
    if (ec)
        return name;
    const fs::path relative = file.lexically_relative(fs::path(tocFolder));
    // For folder /discs/a, /discs/a/x.wav becomes x.wav, while /discs/b/x.wav would begin with
    // ".." and is written as its absolute path.
    if (relative.empty() || *relative.begin() == "..")
        return file.string();
    return relative.string();
}
