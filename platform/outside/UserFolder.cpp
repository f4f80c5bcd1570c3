/*
 * Builds a per-user folder name, makes the folder if asked, and returns it only after checking
 * what stands there.
 */
#include "platform/outside/UserFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace outside
{

std::string UserTempFolder(const std::string& name, std::string* error, bool create)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = tmp && *tmp ? tmp : "/tmp";
    if (path.back() != '/')
        path += '/';
    path += name + "-" + std::to_string(::geteuid());
    struct stat st;
    if (!create && ::lstat(path.c_str(), &st) != 0)
        return std::string();
    // A name that already exists is no failure yet: the check below decides on it.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return std::string();
    }
    // lstat examines a link itself, so S_ISDIR fails even for one leading to a folder.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 077) != 0) {
        if (error)
            *error = path + ": not a folder of this user's own";
        return std::string();
    }
    return path + "/";
}

} // namespace outside
