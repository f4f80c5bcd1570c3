#include "audiocd/AddReport.h"

#include <algorithm>

CString CAddReport::Text(int maxTracks) const
{
    CString text;
    const int shown = std::min<int>(kShownLines, (int)lines_.size());
    for (int i = 0; i < shown; ++i)
        text += lines_[i] + "\n";
    if ((int)lines_.size() > shown) {
        CString more;
        more.Format("... and %d more.\n", (int)lines_.size() - shown);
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
        if (!text.IsEmpty())
            text += "\n";
        text += full;
    }
    text.TrimRight("\n");
    return text;
}
