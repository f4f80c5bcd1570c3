#pragma once
// A track of the album, and the expansion of track placeholders in texts.
#include "platform/mfc/afxstr.h"

#include <vector>

class CTrackInfo
{
public:
    CString m_strArtist;
    CString m_strTitle;
    CString m_strPlayTime; // free text, minutes and seconds
};

struct AlbumFields {
    const std::vector<CTrackInfo*>& tracks;
    const CString& title;
    const CString& artist;
    const CString& year;
};

// Replaces "<titleNN>", "<artistNN>", "<playtimeNN>" (NN: the next two characters read as a
// number, 1 to the track count), "<albumartist>", "<albumtitle>" and "<albumtime>" (the year),
// names without regard to case. Inserted values are not scanned again.
void ExpandTrackFields(CString& text, const AlbumFields& album);
