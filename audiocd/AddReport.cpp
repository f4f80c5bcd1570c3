/*
 * Gathers refusals and counts while a command runs, and Text() joins them into one message at the
 * end.
 */
#include "audiocd/AddReport.h"

#include "platform/win/DisplayText.h"
#include "platform/win/wintypes.h"

void CAddReport::Refused(const CString& line)
{
    // With 20 lines kept, the 21st refusal only raises moreLines_ to 1, so the message stays short
    // however many files fail.
    if ((int)lines_.size() >= kShownLines) {
        ++moreLines_;
        return;
    }
    lines_.push_back(CString(platform::BoundDisplayText((LPCTSTR)line).c_str()));
}

CString CAddReport::Text(int maxTracks) const
{
    CString text;
    for (const CString& line : lines_)
        text += line + "\n";
    if (moreLines_ > 0) {
        CString more;
        more.Format("... and %d more.\n", moreLines_);
        text += more;
    }
    if (skipped_ > 0) {
        CString other;
        other.Format("%d playlist %s neither MP3 nor WAV files: skipped.\n", skipped_,
            skipped_ == 1 ? "entry names" : "entries name");
        text += other;
    }
    if (leftOut_ > 0) {
        CString full;
        full.Format("The list is full: an audio CD holds %d tracks. %d more %s not added.\n", maxTracks,
            leftOut_, leftOut_ == 1 ? "was" : "were");
        // The blank line is wanted only when something stands above it.
        if (!text.IsEmpty())
            text += "\n";
        text += full;
    }
    text.TrimRight("\n");
    return text;
}
