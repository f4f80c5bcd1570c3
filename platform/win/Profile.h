#pragma once
// Private-profile (INI) files with the Windows rules: section and key names compare without
// regard to case, names and values are trimmed, a value in matching quotes loses them,
// lines starting with ';' are comments, CRLF and LF both read, a UTF-8 byte-order mark
// at the start is skipped. Texts are bytes (UTF-8).
// A file beside the program moves to the user's configuration folder when a write finds the
// program folder or the file not writable (platform::SettingsFilePath); reads take the moved
// copy when there is one and move nothing (platform::SettingsFileToRead).
#include "platform/win/wintypes.h"

#include <string>
#include <vector>

// Section null: the section names; key null: the keys of the section; each name ends in
// '\0' and the list in another '\0'. Missing file, section or key: the default (null is
// ""), cut at trailing blanks. Too small a buffer: the text is cut to size - 1 (lists: to
// size - 2, ending in two '\0'). Returns the characters copied without the final '\0'.
DWORD GetPrivateProfileString(
    LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size, LPCSTR fileName);
// Leading digits after an optional sign ("12abc" is 12, "abc" is 0); a missing or empty
// value gives the default.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// "key=value" lines of the section, each ending in '\0', the list in another '\0'.
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);
DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR fileName);
// Creates the file and the section as needed; a null value deletes the key, a null key
// deletes the section. The file is replaced as a whole, so a failed write leaves the old one;
// processes writing the same file at once take turns. A section, key or value holding a line
// break cannot be stored: FALSE with ERROR_INVALID_PARAMETER, and so is a file that cannot be
// read (ERROR_READ_FAULT).
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

namespace platform
{

// Several changes to one INI file made at once: the file is read, changed and replaced once
// (a crash or a full disk leaves the old file or the new one, never a mix).
class ProfileBatch
{
public:
    explicit ProfileBatch(std::string fileName);
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

    void write(const std::string& section, const std::string& key, const std::string& value);
    void remove(const std::string& section, const std::string& key);
    void removeSection(const std::string& section);
    // Keys of the section starting with `prefix` that this batch does not write go (the tail
    // of a numbered sequence that became shorter).
    void removeOthers(const std::string& section, const std::string& prefix);
    // Applies the changes in order. `privateFile`: the file is readable by its owner only
    // (made 0600, and narrowed to it when it existed). False with the last error set; the
    // old file stays as it was.
    bool commit(bool privateFile = false);
    // errno of the system call that failed the last commit; 0 when none did (a text that
    // cannot be stored).
    int systemError() const { return systemError_; }

private:
    struct Change;
    std::string fileName_;
    std::vector<Change> changes_;
    int systemError_ = 0;
};

} // namespace platform
