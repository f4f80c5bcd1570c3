/*
 * Expands angle-bracket tags in a text from the album's fields. ExpandTrackFields walks from a '<'
 * to the next '>' and asks valueOf for the text between; a known tag is replaced, an unknown one
 * stays as written.
 */
#include "labeldoc/document/TrackInfo.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Only the tag is lowered, so `name` must be lower case. Whatever follows the name is ignored:
// "albumtitle2" matches "albumtitle".
bool beginsWith(const std::string& tag, const char* name)
{
    size_t i = 0;
    for (; name[i]; ++i)
        if (i >= tag.size() || std::tolower((unsigned char)tag[i]) != name[i])
            return false;
    return true;
}

// The value for a tag, or false when no name matches.
bool valueOf(const std::string& tag, const AlbumFields& album, std::string& value)
{
    static const char* const trackNames[3] = { "title", "artist", "playtime" };
    for (int k = 0; k < 3; ++k) {
        const size_t len = strlen(trackNames[k]);
        if (!beginsWith(tag, trackNames[k]) || tag.size() < len + 2)
            continue;
        // "title07" gives 7, hence index 6 below; two letters give 0 and are rejected.
        const int n = std::atoi(tag.substr(len, 2).c_str());
        if (n < 1 || size_t(n) > album.tracks.size())
            continue;
        const CTrackInfo* track = album.tracks[size_t(n) - 1];
        const CString& v = k == 0 ? track->m_strTitle : k == 1 ? track->m_strArtist : track->m_strPlayTime;
        value.assign((LPCTSTR)v, size_t(v.GetLength()));
        return true;
    }
    const struct {
        const char* name;
        const CString& v;
    } albumNames[3]
        = { { "albumartist", album.artist }, { "albumtitle", album.title }, { "albumtime", album.year } };
    for (const auto& a : albumNames)
        if (beginsWith(tag, a.name)) {
            value.assign((LPCTSTR)a.v, size_t(a.v.GetLength()));
            return true;
        }
    return false;
}
} // namespace

void ExpandTrackFields(CString& text, const AlbumFields& album)
{
    std::string s((LPCTSTR)text, size_t(text.GetLength()));
    size_t p = s.find('<');
    while (p != std::string::npos && p + 1 < s.size()) {
        const size_t q = s.find('>', p);
        if (q == std::string::npos)
            break;
        std::string value;
        if (valueOf(s.substr(p + 1, q - p - 1), album, value)) {
            s.replace(p, q - p + 1, value);
            // Resuming after the value matters: a track titled "<title01>" would otherwise expand
            // into itself for ever.
            p = s.find('<', p + value.size());
        } else {
            // Steps past the '<' alone, so in "<<title01>" the second bracket still gets its turn.
            p = s.find('<', p + 1);
        }
    }
    text = CString(s);
}
