#pragma once
// The records of the CDDB client: disc positions and the table of contents, the server, the
// matches of a query and the xmcd record of a disc.
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"

// One position on a disc: minutes, seconds and frames (75 a second).
class CCddbMsf
{
public:
    CCddbMsf() = default;
    CCddbMsf(int minutes, int seconds, int frames)
        : m_nMinutes(minutes)
        , m_nSeconds(seconds)
        , m_nFrames(frames)
    {
    }
    // From a frame count.
    static CCddbMsf FromFrames(int frames) { return CCddbMsf(frames / 4500, frames / 75 % 60, frames % 75); }
    int Seconds() const { return m_nMinutes * 60 + m_nSeconds; }
    int Frames() const { return Seconds() * 75 + m_nFrames; }

    int m_nMinutes = 0;
    int m_nSeconds = 0;
    int m_nFrames = 0;
};

// Entries 0 to n-1: the absolute starts of tracks 1 to n; entry n: the lead-out.
typedef CArray<CCddbMsf, const CCddbMsf&> CCddbToc;

// A CDDB server answering HTTP.
class CCddbSite
{
public:
    explicit CCddbSite(bool forSubmission = false)
        : m_strPath(forSubmission ? "/~cddb/submit.cgi" : "/~cddb/cddb.cgi")
    {
    }

    CString m_strHost;
    int m_nPort = 80;
    CString m_strPath;
};

// One entry of a query reply.
class CCddbMatch
{
public:
    // "category discid artist / title": TRUE when the line holds a category (a lower-case
    // word), a hexadecimal disc id and a title.
    BOOL Parse(const CString& line);

    CString m_strCategory;
    DWORD m_dwDiscId = 0;
    CString m_strArtist;
    CString m_strTitle;
};

typedef CArray<CCddbMatch, const CCddbMatch&> CCddbMatchArray;

// The xmcd record of one disc.
class CCddbDiscInfo
{
public:
    void Reset();

    CDWordArray m_offsets; // "Track frame offsets:" comments
    int m_nDiscLength = 0; // seconds
    int m_nRevision = 0;
    CString m_strSubmitter;
    CString m_strSubmitterVersion;
    CString m_strSubmitterComment;
    DWORD m_dwDiscId = 0;
    CString m_strArtist; // DTITLE before " / "
    CString m_strTitle; // DTITLE after " / "
    CStringArray m_titles; // TTITLEn
    CString m_strExtd;
    CStringArray m_extt; // EXTTn
    CDWordArray m_playOrder;
    int m_nYear = 0;
    CString m_strGenre;
};
