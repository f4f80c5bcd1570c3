#include "audiocd/Playlist.h"

#include "platform/win/Files.h"
#include "platform/win/SmallFile.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{

// A playlist is text: anything larger is not one.
constexpr size_t kMaxPlaylistBytes = 16u << 20;

// The end of the line that starts at `start` (CR LF, LF or CR), and where the next one starts.
size_t lineEnd(const std::string& text, size_t start, size_t& next)
{
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
        next = text.size();
        return text.size();
    }
    next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    return end;
}

// "C:\..." or "C:/...": a drive of another system, no folder here.
bool hasDrive(const std::string& path)
{
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

} // namespace

CString GetFileExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    if (dot < 0)
        return CString();
    return path.Mid(dot + 1);
}

void ReadPlaylistText(const char* bytes, size_t size, bool pls, CStringArray& entries)
{
    // The text ends at its first NUL byte.
    const void* nul = std::memchr(bytes, 0, size);
    const std::string text(bytes, nul ? static_cast<const char*>(nul) - bytes : size);
    for (size_t start = 0, next; start < text.size(); start = next) {
        std::string line = text.substr(start, lineEnd(text, start, next) - start);
        if (!pls && line.empty())
            break;
        if (line.find(".mp3") == std::string::npos)
            continue;
        if (pls) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                line.erase(0, equals + 1);
        }
        entries.Add(CString(line.c_str()));
    }
}

CString ResolvePlaylistEntry(const CString& playlist, const CString& entry)
{
    std::string path = platform::LocalPath((LPCTSTR)entry);
    if (path.empty() || path[0] == '/' || path[0] == '#' || hasDrive(path))
        return CString(path.c_str());
    const std::string list = platform::LocalPath((LPCTSTR)playlist);
    const size_t slash = list.rfind('/');
    if (slash == std::string::npos)
        return CString(path.c_str());
    return CString((list.substr(0, slash + 1) + path).c_str());
}

CStringArray* ReadPlaylist(const CString& path)
{
    const CString extension = GetFileExtension(path);
    const bool pls = extension == "pls";
    if (!pls && extension != "m3u")
        return nullptr;
    std::string bytes;
    if (platform::ReadSmallRegularFile((LPCTSTR)path, kMaxPlaylistBytes, bytes) != 0)
        return nullptr;
    auto* entries = new CStringArray;
    ReadPlaylistText(bytes.data(), bytes.size(), pls, *entries);
    for (int i = 0; i < entries->GetSize(); ++i)
        (*entries)[i] = ResolvePlaylistEntry(path, (*entries)[i]);
    return entries;
}
