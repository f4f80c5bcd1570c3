// The application's profile: values under the user's registry key of the program, or in its
// private INI file when it has no registry key.
#include "platform/win/Profile.h"
#include "platform/mfc/afxwin.h"
#include "platform/win/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// The section's key, created for writing; null when it is not there (reading) or fails.
HKEY sectionKey(const CString& registryKey, LPCTSTR appName, LPCTSTR section, bool create)
{
    // With registry key "Key", application "App" and section "Main" this gives
    // Software\Key\App\Main.
    CString path;
    path.Format("Software\\%s\\%s\\%s", (LPCTSTR)registryKey, appName ? appName : "", section ? section : "");
    HKEY key = nullptr;
    // Creating opens a key that already exists and makes missing parents, so writers need no
    // set-up. Readers only open, so looking up a value leaves no empty key behind. The handle
    // carries the right asked for: one opened for writing cannot be used to query.
    LONG r = create ? RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                 nullptr, &key, nullptr)
                    : RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
    return r == ERROR_SUCCESS ? key : nullptr;
}

// unique_ptr skips the deleter for a null pointer, so a failed sectionKey() can be held in a Key
// too, and an open key is closed on every return path.
struct KeyCloser {
    void operator()(HKEY k) const { RegCloseKey(k); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

} // namespace

void CWinApp::SetRegistryKey(LPCTSTR key)
{
    // The public pointers borrow the text of the private strings, so each pair must change
    // together. A non-null m_pszRegistryKey is what switches the profile methods from the INI file
    // to the registry.
    registryKey_ = key ? key : "";
    m_pszRegistryKey = registryKey_;
    // The profile name is the application's name under the key.
    profileName_ = m_pszAppName ? m_pszAppName : "";
    // This is a copy: changing m_pszAppName later does not move the profile. The name must be set
    // before this call, which AfxWinMain() does ahead of InitInstance().
    m_pszProfileName = profileName_;
}

void CWinApp::SetRegistryKey(UINT keyStringId)
{
    CString key;
    key.LoadString(keyStringId);
    SetRegistryKey(key);
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    if (m_pszRegistryKey) {
        Key key(sectionKey(registryKey_, m_pszProfileName, section, false));
        // size goes in as the room available and comes back as the bytes stored. A value of
        // another type or length gives the default.
        DWORD type = 0, value = 0, size = sizeof value;
        if (key && RegQueryValueEx(key.get(), entry, nullptr, &type, (LPBYTE)&value, &size) == ERROR_SUCCESS
            && type == REG_DWORD && size == sizeof value)
            return value;
        return (UINT)defaultValue;
    }
    return ::GetPrivateProfileInt(section, entry, defaultValue, iniName());
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    if (m_pszRegistryKey) {
        Key key(sectionKey(registryKey_, m_pszProfileName, section, false));
        // The first query passes no buffer and only learns the type and size; the second fetches
        // the text.
        DWORD type = 0, size = 0;
        if (key && RegQueryValueEx(key.get(), entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS
            && type == REG_SZ) {
            // The extra zero byte ends the text even if it was stored without a terminator. "abc"
            // stored with one has size 4, so the buffer has 5 bytes and c_str() stops after the
            // "c".
            std::string buf(size + 1, '\0');
            if (RegQueryValueEx(key.get(), entry, nullptr, &type, (LPBYTE)buf.data(), &size) == ERROR_SUCCESS)
                return CString(buf.c_str());
        }
        return defaultValue ? defaultValue : "";
    }
    // One byte goes to the terminator, which leaves room for 4095 characters.
    char buf[4096] = {};
    ::GetPrivateProfileString(section, entry, defaultValue ? defaultValue : "", buf, sizeof buf, iniName());
    return buf;
}

BOOL CWinApp::GetProfileBinary(LPCTSTR section, LPCTSTR entry, BYTE** data, UINT* bytes)
{
    // Past this check the outputs are null and 0 on every FALSE return, since they are set only
    // once the data is complete.
    if (!data || !bytes)
        return FALSE;
    *data = nullptr;
    *bytes = 0;
    if (m_pszRegistryKey) {
        Key key(sectionKey(registryKey_, m_pszProfileName, section, false));
        DWORD type = 0, size = 0;
        if (!key || RegQueryValueEx(key.get(), entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS
            || type != REG_BINARY)
            return FALSE;
        // An empty value still gets one byte of storage; it returns TRUE with *bytes at 0.
        auto out = std::make_unique<BYTE[]>(size ? size : 1);
        if (RegQueryValueEx(key.get(), entry, nullptr, &type, out.get(), &size) != ERROR_SUCCESS)
            return FALSE;
        *data = out.release();
        *bytes = size;
        return TRUE;
    }
    // In an INI file: two letters 'A' + nibble per byte, low nibble first.
    CString text = GetProfileString(section, entry, nullptr);
    // A missing entry reads as empty text, so it ends here as well.
    if (text.IsEmpty() || text.GetLength() % 2)
        return FALSE;
    UINT n = (UINT)text.GetLength() / 2;
    auto out = std::make_unique<BYTE[]>(n);
    for (UINT i = 0; i < n; ++i) {
        // "KD" gives lo 10 and hi 3, so the byte is 10 | 48 = 0x3A. A letter outside 'A' to 'P'
        // rejects the whole value, and out frees what was decoded so far.
        int lo = text[(int)(2 * i)] - 'A', hi = text[(int)(2 * i + 1)] - 'A';
        if (lo < 0 || lo > 15 || hi < 0 || hi > 15)
            return FALSE;
        out[i] = (BYTE)(lo | (hi << 4));
    }
    *data = out.release();
    *bytes = n;
    return TRUE;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    if (m_pszRegistryKey) {
        Key key(sectionKey(registryKey_, m_pszProfileName, section, true));
        DWORD v = (DWORD)value;
        return key
            && RegSetValueEx(key.get(), entry, 0, REG_DWORD, (const BYTE*)&v, sizeof v) == ERROR_SUCCESS;
    }
    // The longest int, "-2147483648", takes 12 bytes with its terminator.
    char buf[16];
    snprintf(buf, sizeof buf, "%d", value);
    return ::WritePrivateProfileString(section, entry, buf, iniName());
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (m_pszRegistryKey) {
        if (!entry) {
            // No entry: the whole section goes.
            CString path;
            // The path stops at the application's key, because RegDeleteKey() takes the section as
            // a name below an open parent.
            path.Format("Software\\%s\\%s", (LPCTSTR)registryKey_, m_pszProfileName ? m_pszProfileName : "");
            HKEY parent = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_WRITE, &parent) != ERROR_SUCCESS)
                return TRUE;
            Key closer(parent);
            LONG r = RegDeleteKey(parent, section);
            // A section that is already gone counts as deleted.
            return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
        }
        Key key(sectionKey(registryKey_, m_pszProfileName, section, true));
        if (!key)
            return FALSE;
        // A null value removes the entry. saveRecentFiles() relies on this to clear the slots its
        // list no longer fills.
        if (!value) {
            LONG r = RegDeleteValue(key.get(), entry);
            return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
        }
        // The stored size counts the terminator: "abc" is written as 4 bytes.
        return RegSetValueEx(key.get(), entry, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1)
            == ERROR_SUCCESS;
    }
    // WritePrivateProfileString() itself deletes the section for a null entry and the entry for a
    // null value, so the INI side needs no cases.
    return ::WritePrivateProfileString(section, entry, value, iniName());
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes)
{
    if (m_pszRegistryKey) {
        Key key(sectionKey(registryKey_, m_pszProfileName, section, true));
        return key && RegSetValueEx(key.get(), entry, 0, REG_BINARY, data, bytes) == ERROR_SUCCESS;
    }
    // This must stay the mirror of the decoding in GetProfileBinary(): 0x3A becomes 'K' (10), then
    // 'D' (3).
    std::string text;
    for (UINT i = 0; i < bytes; ++i) {
        text += (char)('A' + (data[i] & 0x0F));
        text += (char)('A' + (data[i] >> 4));
    }
    return WriteProfileString(section, entry, text.c_str());
}

LPCTSTR CWinApp::iniName()
{
    // A name already in m_pszProfileName is kept. Otherwise an executable "editor" gives
    // "editor.ini", held in profileName_ so that the returned pointer stays valid.
    if (!m_pszProfileName) {
        profileName_ = CString(m_pszExeName ? m_pszExeName : "program") + ".ini";
        m_pszProfileName = profileName_;
    }
    return m_pszProfileName;
}
