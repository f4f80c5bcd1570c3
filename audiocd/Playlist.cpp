#include "audiocd/Playlist.h"

#include "platform/win/Files.h"
#include "platform/win/SmallFile.h"
#include "platform/win/wintypes.h"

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

// A PLS key "File1", "file2", ...
bool startsWithFile(const std::string& line)
{
    static const char kFile[] = "file";
    for (size_t i = 0; i < 4; ++i)
        if (i >= line.size() || std::tolower(static_cast<unsigned char>(line[i])) != kFile[i])
            return false;
    return true;
}

} // namespace

CString GetFileExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    if (dot < 0)
        return CString();
    return path.Mid(dot + 1);
}

bool IsAudioFileName(const CString& path)
{
    CString extension = GetFileExtension(path);
    extension.MakeLower();
    return extension == "mp3" || extension == "wav";
}

void ReadPlaylistText(const char* bytes, size_t size, bool pls, CStringArray& entries, int* skipped)
{
    // The text ends at its first NUL byte.
    const void* nul = std::memchr(bytes, 0, size);
    std::string text(bytes, nul ? static_cast<const char*>(nul) - bytes : size);
    // Editors on every system may begin UTF-8 text with a byte-order mark.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    for (size_t start = 0, next; start < text.size(); start = next) {
        std::string line = text.substr(start, lineEnd(text, start, next) - start);
        if (line.find_first_not_of(" \t") == std::string::npos || (!pls && line[0] == '#'))
            continue;
        // A PLS line's entry is its value; only "File" keys name files.
        bool names = !pls;
        if (pls) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos) {
                names = startsWithFile(line);
                line.erase(0, equals + 1);
            }
        }
        const CString entry(line.c_str());
        if (IsAudioFileName(entry))
            entries.Add(entry);
        else if (names && skipped)
            ++*skipped;
    }
}

CString ResolvePlaylistEntry(const CString& playlist, const CString& entry)
{
    std::string path = platform::LocalPath((LPCTSTR)entry);
    if (path.empty() || path[0] == '/' || hasDrive(path))
        return CString(path.c_str());
    const std::string list = platform::LocalPath((LPCTSTR)playlist);
    const size_t slash = list.rfind('/');
    if (slash == std::string::npos)
        return CString(path.c_str());
    return CString((list.substr(0, slash + 1) + path).c_str());
}

CStringArray* ReadPlaylist(const CString& path, int* skipped)
{
    CString extension = GetFileExtension(path);
    extension.MakeLower();
    const bool pls = extension == "pls";
    if (!pls && extension != "m3u")
        return nullptr;
    std::string bytes;
    if (platform::ReadSmallRegularFile((LPCTSTR)path, kMaxPlaylistBytes, bytes) != 0)
        return nullptr;
    auto* entries = new CStringArray;
    ReadPlaylistText(bytes.data(), bytes.size(), pls, *entries, skipped);
    for (int i = 0; i < entries->GetSize(); ++i)
        (*entries)[i] = ResolvePlaylistEntry(path, (*entries)[i]);
    return entries;
}
