/*
 * A test fills generic, cdText and raw, then runs toc-reading code against the driver. sendCmd
 * picks a byte answer by the format in the CDB and getRawToc copies the raw entries, while both
 * record what they were asked for later checks. An empty answer or a cleared rawAvailable makes
 * the request fail.
 */
#pragma once
// A driver that answers READ TOC (formats 0 and 5) from prepared answers and hands out a
// prepared raw toc.
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/ScsiBytes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace read_test
{

struct Entry {
    int track;
    int ctl;
    long start;
};

inline bool operator==(const Entry& a, const Entry& b)
{
    return a.track == b.track && a.ctl == b.ctl && a.start == b.start;
}

class TocDriver : public CdrDriverCommon
{
public:
    explicit TocDriver(int options = 0)
        : CdrDriverCommon(nullptr, options)
    {
    }

    int sendCmd(const unsigned char* cdb, int, const unsigned char*, int, unsigned char* in, int inLength,
        int) override
    {
        if (cdb[0] != 0x43)
            return 1;
        const std::vector<uint8_t>& answer = (cdb[2] & 0x0F) == 5 ? cdText : generic;
        if (answer.empty())
            return 2;
        allocations.push_back(int(getBigEndian16(cdb + 7)));
        // Clearing the whole buffer first means a request longer than the answer reads zeros past
        // its end; a shorter one gets just the start.
        std::fill(in, in + inLength, 0);
        std::copy_n(answer.begin(), std::min<size_t>(answer.size(), size_t(inLength)), in);
        return 0;
    }

    CdRawTocEntry* getRawToc(int session, int* count) override
    {
        ++rawCalls;
        rawSession = session;
        if (!rawAvailable)
            return nullptr;
        // An empty raw still gives a non-null array with a count of 0, unlike an unavailable toc.
        // The driver keeps no pointer to it, so the caller must delete[] it.
        CdRawTocEntry* copy = new CdRawTocEntry[std::max<size_t>(raw.size(), 1)];
        std::copy(raw.begin(), raw.end(), copy);
        *count = int(raw.size());
        return copy;
    }

    // READ TOC format 0 for the entries (lead-out last).
    void setGeneric(const std::vector<Entry>& entries, int first, int last)
    {
        generic.assign(4, 0);
        for (const Entry& e : entries) {
            uint8_t d[8] = { 0, uint8_t(0x10 | e.ctl), uint8_t(e.track), 0 };
            putBigEndian32(d + 4, e.start);
            generic.insert(generic.end(), d, d + 8);
        }
        // Set after the entries are in, and without its own two bytes: three entries make 4 + 24 =
        // 28 bytes and store 26.
        putBigEndian16(generic.data(), long(generic.size() - 2));
        generic[2] = uint8_t(first);
        generic[3] = uint8_t(last);
    }

    std::vector<uint8_t> generic;
    std::vector<uint8_t> cdText;
    std::vector<CdRawTocEntry> raw;
    bool rawAvailable = true;
    int rawCalls = 0;
    int rawSession = 0;
    std::vector<int> allocations;
};

} // namespace read_test
