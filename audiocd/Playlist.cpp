#include "audiocd/Playlist.h"

#include "platform/win/SmallFile.h"

#include <cstring>
#include <string>

namespace
{

// A playlist is text: anything larger is not one.
constexpr size_t kMaxPlaylistBytes = 16u << 20;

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
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = text.substr(start, end - start);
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
    return entries;
}
