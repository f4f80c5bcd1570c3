#pragma once
// A folder of the user's own in the temporary folder, for files a program must find again
// by name (the S/VCD burner's temporary image when no other folder can take it).
#include <string>

namespace outside
{

// "<temporary folder>/<name>-<user id>/" ($TMPDIR or /tmp), made with mode 0700 when missing
// and `create`. Empty when it is missing and not to be made, or, with the reason in `error`,
// when that name is taken by anything but a folder of this user that only this user may
// enter (a link, another user's folder).
std::string UserTempFolder(const std::string& name, std::string* error, bool create = true);

} // namespace outside
