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
