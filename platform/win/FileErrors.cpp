/*
 * Chooses a sentence by the kind of errno value and puts the file's name into it, with a general
 * sentence for values not listed.
 */
#include "platform/win/FileErrors.h"

#include <cerrno>

namespace platform
{

std::string FileErrorText(int err, const std::string& file)
{
    const char* text;
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        text = "Access to %1 was denied.";
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        text = "Disk full while accessing %1.";
        break;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        text = "%1 contains an incorrect path.";
        break;
    case EIO:
        text = "A hardware I/O error was reported while accessing %1.";
        break;
    case EMFILE:
    case ENFILE:
        text = "%1 could not be opened because there are too many open files.";
        break;
    default:
        text = "An unexpected error occurred while accessing %1.";
        break;
    }
    std::string out = text;
    // Each text above must contain %1: without it find gives npos and replace throws. Only the
    // first is replaced, so a %1 within the name stays.
    out.replace(out.find("%1"), 2, file.empty() ? "an unnamed file" : file);
    return out;
}

} // namespace platform
