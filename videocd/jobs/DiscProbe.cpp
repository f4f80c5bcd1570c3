/*
 * Gathers the state of a disc from text lines given one at a time, and formats block counts as
 * times. The line that settles the state sets parsed_, after which only the drive's block count is
 * still taken in. A probe therefore has to be reset before it can serve another disc.
 */
#include "videocd/jobs/DiscProbe.h"

#include "engine/jobs/DiskInfoLines.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

using disk_info_lines::kAppendable;
using disk_info_lines::kEmpty;
using disk_info_lines::kRewritable;
using disk_info_lines::kTotalCapacity;
using disk_info_lines::kYes;

// "<label>yes", and the label without the blank that ends it ("CD-R empty           :").
std::string yesLine(const char* label)
{
    return std::string(label) + kYes;
}
std::string labelOf(const char* label)
{
    std::string l = label;
    while (!l.empty() && l.back() == ' ')
        l.pop_back();
    return l;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

void DiscProbe::reset()
{
    *this = DiscProbe();
}

void DiscProbe::readLine(const char* text)
{
    // The device's capacity line comes after the disc's state: "359850 Blocks, 719700 kBytes,
    // ..., Sectorsize: 2048 Bytes". Blocks of a blank disc say nothing.
    long blocks = 0, kilobytes = 0;
    // Tested before parsed_, since this line arrives after the state is settled.
    if (std::sscanf(text, "%ld Blocks, %ld kBytes,", &blocks, &kilobytes) == 2 && blocks > 1) {
        recorded_ = blocks;
        return;
    }
    if (parsed_)
        return;
    static const std::string rewritableYes = yesLine(kRewritable), emptyYes = yesLine(kEmpty),
                             appendableYes = yesLine(kAppendable), emptyLabel = labelOf(kEmpty),
                             appendableLabel = labelOf(kAppendable);
    if (text == rewritableYes)
        rewritable_ = true;
    if (text == emptyYes)
        empty_ = true;
    // An empty disc is settled here; otherwise reading goes on to the appendable line, whatever
    // its answer.
    if (startsWith(text, emptyLabel.c_str()) && empty_)
        parsed_ = true;
    if (const char* capacity = disk_info_lines::valueOf(text, kTotalCapacity)) {
        // "74:00:00 (333000 blocks, ...)"
        const char* open = std::strchr(capacity, '(');
        // strtol stops at the blank after the number, giving 333000 here.
        capacity_ = open ? std::strtol(open + 1, nullptr, 10) : -1;
        if (capacity_ <= 0)
            capacity_ = -1;
    }
    if (text == appendableYes)
        appendable_ = true;
    if (startsWith(text, appendableLabel.c_str()))
        parsed_ = true;
}

std::string DiscTimeText(long blocks)
{
    char text[64];
    // A second has 75 blocks and a minute 4500, so 359850 blocks give "79:58"; a started second is
    // dropped.
    std::snprintf(text, sizeof text, "%ld:%02ld (%ld blocks)", blocks / 4500, blocks / 75 % 60, blocks);
    return text;
}
