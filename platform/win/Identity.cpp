/*
 * Answers who runs the program and on which machine by asking the system for a name as a string,
 * empty on failure, and passing it to one shared routine that applies the Windows buffer-and-size
 * rules.
 */
#include "platform/win/Identity.h"

#include "platform/win/Error.h"

#include <climits>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

std::string loginName()
{
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> scratch(hint > 0 ? size_t(hint) : 16384);
    passwd entry {};
    // The call can succeed and still leave this null, when the user id has no entry.
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, scratch.data(), scratch.size(), &found) != 0 || !found
        || !found->pw_name)
        return {};
    // The name lies inside scratch, so it must be copied into the returned string before scratch
    // goes.
    return found->pw_name;
}

std::string hostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

// Copies `text` with its terminator when it fits; `terminatorCounts` says whether the size
// given back includes the terminator on success.
BOOL copyOut(const std::string& text, LPSTR buffer, LPDWORD size, bool terminatorCounts, DWORD tooSmall)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (text.empty()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const DWORD needed = DWORD(text.size() + 1);
    // A null buffer asks for the size. For "anna" both callers report 5 here; on success the user
    // name gives 5, the computer name 4.
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(tooSmall);
        return FALSE;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *size = terminatorCounts ? needed : needed - 1;
    return TRUE;
}

} // namespace

BOOL GetUserName(LPSTR buffer, LPDWORD size)
{
    return copyOut(loginName(), buffer, size, true, ERROR_INSUFFICIENT_BUFFER);
}

BOOL GetComputerName(LPSTR buffer, LPDWORD size)
{
    return copyOut(hostName(), buffer, size, false, ERROR_BUFFER_OVERFLOW);
}
