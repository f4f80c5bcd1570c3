#pragma once
// CPlaylist: the entries of a PLS or M3U playlist, each a file path (or URL), a title and a
// play-time text. Entries name files relative to the playlist's folder unless they are
// absolute; Windows paths ('\' separators, drive letters) are read as well as Linux ones.
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"

class CFile;

class CPlaylistEntry
{
public:
    CString m_strPath;
    CString m_strTitle;
    CString m_strTime; // "%d:%02d" of the length in seconds
};

class CPlaylist
{
public:
    CPlaylist() = default;
    virtual ~CPlaylist();
    CPlaylist(const CPlaylist&) = delete;
    CPlaylist& operator=(const CPlaylist&) = delete;

    // Append the file's entries; nothing when it cannot be opened.
    void ReadPls(const CString& path);
    void ReadM3u(const CString& path);
    // The same from a file already open; `path` is the playlist's own path.
    void ReadPls(CFile& file, const CString& path);
    void ReadM3u(CFile& file, const CString& path);

    void AddEntry(const CString& path, const CString& title, const CString& time);
    int GetCount() const { return int(m_entries.GetSize()); }
    const CPlaylistEntry& GetEntry(int index) const
    {
        return *static_cast<const CPlaylistEntry*>(m_entries.GetAt(index));
    }

    // Longest line, key, value, title and path kept: longer texts are cut, an entry whose
    // path is longer is left out.
    static constexpr int kMaxText = 259;

    CPtrArray m_entries; // CPlaylistEntry*, owned
};
