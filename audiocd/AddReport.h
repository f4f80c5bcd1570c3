#pragma once
// What one add or drop command could not take, told in one message when the command ends:
// a line per file or playlist entry, how many playlist entries named other kinds of files, and
// how many were left out because the disc was full.
#include "platform/mfc/afxstr.h"

#include <vector>

class CAddReport
{
public:
    // Lines shown before the rest are only counted.
    static constexpr int kShownLines = 20;

    // One file or entry and what was wrong with it ("File not found : /a/b.mp3"). Only the
    // lines shown are kept, their names shortened; the others are counted.
    void Refused(const CString& line);
    // Entries not added because the list holds as many tracks as a disc can.
    void LeftOut(int count = 1) { leftOut_ += count; }
    // Playlist entries passed over because they name neither MP3 nor WAVE files.
    void Skipped(int count) { skipped_ += count; }
    int LeftOutCount() const { return leftOut_; }
    bool IsEmpty() const { return lines_.empty() && leftOut_ == 0 && skipped_ == 0; }
    // The message; empty when there is nothing to say.
    CString Text(int maxTracks) const;

private:
    std::vector<CString> lines_;
    int moreLines_ = 0;
    int leftOut_ = 0;
    int skipped_ = 0;
};
