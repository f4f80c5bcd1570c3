#include "labelapp/tracks/Playlist.h"

#include "labelapp/tracks/DisplayText.h"
#include "labelapp/tracks/TextNumbers.h"
#include "platform/mfc/afxfile.h"
#include "platform/win/Files.h"

#include <cstring>
#include <string>

namespace
{

constexpr size_t kMaxText = CPlaylist::kMaxText;

// The lines of a file, read in blocks. A line ends at LF, CR or CR LF and at a NUL byte; what
// lies past `maxLength` bytes is dropped. A UTF-8 byte order mark at the start of the file is
// no part of the first line (nor of its length).
class LineReader
{
public:
    LineReader(CFile& file, size_t maxLength)
        : file_(file)
        , maxLength_(maxLength)
    {
    }

    bool next(std::string* line)
    {
        line->clear();
        truncated_ = false;
        int c = get();
        if (c < 0)
            return false;
        bool ended = false;
        while (c >= 0 && c != '\n' && c != '\r') {
            ended = ended || c == 0;
            if (!ended && line->size() < maxLength_)
                line->push_back(char(c));
            else if (!ended)
                truncated_ = true;
            c = get();
        }
        if (c == '\r') {
            int d = get();
            if (d >= 0 && d != '\n')
                pushedBack_ = d;
        }
        return true;
    }
    // The last line was longer than maxLength (its end was dropped).
    bool truncated() const { return truncated_; }

private:
    int get()
    {
        if (pushedBack_ >= 0) {
            int c = pushedBack_;
            pushedBack_ = -1;
            return c;
        }
        if (pos_ == size_) {
            size_ = file_.Read(buffer_, sizeof buffer_);
            pos_ = 0;
            if (first_) {
                // The whole mark, should the first read give less.
                while (size_ > 0 && size_ < 3) {
                    const UINT more = file_.Read(buffer_ + size_, sizeof buffer_ - size_);
                    if (more == 0)
                        break;
                    size_ += more;
                }
                if (size_ >= 3 && std::memcmp(buffer_, "\xEF\xBB\xBF", 3) == 0)
                    pos_ = 3;
                first_ = false;
            }
            if (pos_ == size_)
                return -1;
        }
        return (unsigned char)buffer_[pos_++];
    }

    CFile& file_;
    size_t maxLength_;
    char buffer_[4096];
    UINT size_ = 0;
    UINT pos_ = 0;
    int pushedBack_ = -1;
    bool first_ = true;
    bool truncated_ = false;
};

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The playlist's folder with its separator, "" when the path has none.
CString folderOf(const CString& playlist)
{
    const std::string& p = playlist.str();
    size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? CString() : CString(p.substr(0, cut + 1));
}

// An entry's path: absolute paths (a leading separator or a drive) as they are, anything
// else (and always a ".." path) after the playlist's folder. URLs stay unchanged when
// `keepUrls`. False for a path longer than kMaxText: cut, it could name another file.
bool resolve(const CString& folder, const std::string& text, bool keepUrls, CString& resolved)
{
    std::string path;
    if (keepUrls
        && (startsWith(text, "http://") || startsWith(text, "rtp://") || startsWith(text, "file://"))) {
        path = text;
    } else {
        std::string local = platform::LocalPath(text);
        const bool drive = local.size() >= 3 && local[1] == ':' && isSeparator(local[2]);
        const bool absolute
            = !startsWith(local, "..") && (drive || (!local.empty() && isSeparator(local[0])));
        path = absolute ? local : folder.str() + local;
    }
    if (path.size() > kMaxText)
        return false;
    resolved = CString(path);
    return true;
}

// The file name of a path without its extension; "" when the path has no separator.
CString defaultTitle(const CString& path)
{
    const std::string& p = path.str();
    size_t cut = p.find_last_of("/\\");
    if (cut == std::string::npos)
        return CString();
    std::string name = p.substr(cut + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return CString(name);
}

// A length below 0 (a stream's -1) is no length: "0:00".
CString timeText(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    CString text;
    text.Format("%d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string cut(std::string text)
{
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    return text;
}

bool openForReading(CFile& file, const CString& path)
{
    return file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
}

} // namespace

CPlaylist::~CPlaylist()
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        delete static_cast<CPlaylistEntry*>(m_entries[i]);
    m_entries.RemoveAll();
}

void CPlaylist::AddEntry(const CString& path, const CString& title, const CString& time)
{
    CPlaylistEntry* entry = new CPlaylistEntry;
    entry->m_strPath = path;
    entry->m_strTitle = DisplayText(title);
    entry->m_strTime = time;
    m_entries.Add(entry);
}

void CPlaylist::ReadPls(const CString& path)
{
    CFile file;
    if (openForReading(file, path))
        ReadPls(file, path);
}

void CPlaylist::ReadM3u(const CString& path)
{
    CFile file;
    if (openForReading(file, path))
        ReadM3u(file, path);
}

void CPlaylist::ReadPls(CFile& file, const CString& path)
{
    const CString folder = folderOf(path);
    std::string currentFile;
    std::string title;
    int length = 0;
    auto emit = [&] {
        CString resolved;
        if (currentFile.empty() || !resolve(folder, currentFile, false, resolved))
            return;
        AddEntry(resolved, title.empty() ? defaultTitle(resolved) : CString(title), timeText(length));
    };
    try {
        // A key and a value each keep up to kMaxText characters.
        LineReader lines(file, 2 * kMaxText + 1);
        std::string line;
        while (lines.next(&line)) {
            size_t start = line.find_first_not_of(" \t\v\f");
            if (start == std::string::npos || line[start] == '[')
                continue; // blank, or a section header
            size_t equals = line.find('=', start);
            if (equals == std::string::npos || equals == start)
                continue;
            const std::string key = cut(line.substr(start, equals - start));
            const std::string whole = line.substr(equals + 1);
            const std::string value = cut(whole);
            if (startsWith(key, "File")) {
                emit();
                title.clear();
                length = 0;
                // A file name too long to keep whole is refused, never cut.
                currentFile = lines.truncated() || whole.size() > kMaxText ? std::string() : value;
            } else if (startsWith(key, "Title")) {
                title = value;
            } else if (startsWith(key, "Length")) {
                length = DecimalPrefix(value.c_str());
            }
        }
    } catch (CException* e) {
        e->Delete();
    }
    emit();
}

void CPlaylist::ReadM3u(CFile& file, const CString& path)
{
    const CString folder = folderOf(path);
    try {
        LineReader lines(file, kMaxText);
        std::string line;
        while (lines.next(&line)) {
            if (startsWith(line, "#") || lines.truncated())
                continue; // a path too long to keep whole is refused, never cut
            line.erase(line.find_last_not_of(" \t") + 1);
            CString resolved;
            if (line.empty() || !resolve(folder, line, true, resolved))
                continue;
            AddEntry(resolved, defaultTitle(resolved), timeText(0));
        }
    } catch (CException* e) {
        e->Delete();
    }
}
