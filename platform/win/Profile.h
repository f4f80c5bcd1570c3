#pragma once
// Private-profile (INI) files with the Windows rules: section and key names compare without
// regard to case, names and values are trimmed, a value in matching quotes loses them,
// lines starting with ';' are comments, CRLF and LF both read. Texts are bytes (UTF-8).
// A file beside the program moves to the user's configuration folder when the program
// folder is not writable (platform::SettingsFilePath).
#include "platform/win/wintypes.h"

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
