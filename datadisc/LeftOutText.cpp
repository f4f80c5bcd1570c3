/*
 * Builds one text from the counts and sample paths of a LeftOutList: a total line, then a block
 * for each reason that has entries, in the order of kReasons. The sample paths go through
 * ShortenMiddle on the way in, and nothing is kept between calls.
 */
#include "datadisc/LeftOutText.h"

#include "platform/win/wintypes.h"
#include "writer/layout/LocalTree.h"

namespace
{

using writer::LeftOutReason;

// Paths are shortened to this many bytes in the box.
constexpr int kShownPathBytes = 96;

// LeftOutText walks only this table, so a reason without a row gets no block of its own. A null
// heading is built there instead.
struct ReasonText {
    LeftOutReason reason;
    const char* heading;
};

// The headings, in the order shown.
const ReasonText kReasons[] = {
    { LeftOutReason::UnreadableFolder, "Folders that cannot be read" },
    { LeftOutReason::Unreadable, "Files or folders that cannot be looked at" },
    { LeftOutReason::SpecialFile, "Special files (pipes, devices, sockets)" },
    { LeftOutReason::BrokenLink, "Links to files that do not exist" },
    { LeftOutReason::LoopingLink, "Links that loop" },
    { LeftOutReason::DepthLimit, nullptr }, // the layout's depth in words
    { LeftOutReason::NotFound, "Files or folders no longer there" },
    { LeftOutReason::TooManyEntries, "Folders of more than 1,000,000 files and folders (left out whole)" },
};

bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

CString ShortenMiddle(const CString& text, int maxBytes)
{
    const std::string s = (LPCTSTR)text;
    if (int(s.size()) <= maxBytes || maxBytes < 5)
        return text;
    // For a limit of 96, 93 bytes are kept: 46 at the head and 47 at the tail, so a 200-byte path
    // resumes at byte 153.
    const size_t keep = size_t(maxBytes - 3);
    size_t head = keep / 2;
    size_t tail = s.size() - (keep - head);
    // Both cuts move away from the middle until they sit on a character's first byte, so the
    // result can get shorter than the limit but not longer.
    while (head > 0 && continuationByte(s[head]))
        --head;
    while (tail < s.size() && continuationByte(s[tail]))
        ++tail;
    return CString((s.substr(0, head) + "..." + s.substr(tail)).c_str());
}

CString LeftOutText(const writer::LeftOutList& leftOut)
{
    if (leftOut.empty())
        return CString();
    CString text;
    text.Format("%llu %s left out of the disk layout:", (unsigned long long)leftOut.total(),
        leftOut.total() == 1 ? "file or folder was" : "files and folders were");
    for (const ReasonText& r : kReasons) {
        const uint64_t count = leftOut.count(r.reason);
        if (count == 0)
            continue;
        CString heading = r.heading;
        if (!r.heading)
            heading.Format("Folders nested deeper than %d levels", writer::kMaxLayoutDepth);
        CString line;
        line.Format("\r\n\r\n%s: %llu", (LPCTSTR)heading, (unsigned long long)count);
        text += line;
        const std::vector<std::string>& named = leftOut.named(r.reason);
        for (const std::string& path : named)
            text += "\r\n    " + ShortenMiddle(path.c_str(), kShownPathBytes);
        // With 12 counted and 5 named, the last line says 7 more.
        if (count > named.size()) {
            line.Format("\r\n    and %llu more", (unsigned long long)(count - named.size()));
            text += line;
        }
    }
    return text;
}
