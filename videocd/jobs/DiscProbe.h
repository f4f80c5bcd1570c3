#pragma once
// What a disc probe (the engine's DISK_INFO lines) tells about the disc in the drive.
#include <string>

class DiscProbe
{
public:
    // A new probe: nothing known.
    void reset();
    // One information line of the probe; lines after the state was read are ignored.
    void readLine(const char* text);

    bool rewritable() const { return rewritable_; }
    bool empty() const { return empty_; }
    bool appendable() const { return appendable_; }
    // The lines were read far enough to decide.
    bool parsed() const { return parsed_; }
    // Blocks the disc holds, -1 when the probe did not tell.
    long capacity() const { return capacity_; }
    // Blocks recorded on the disc (its lead-out start, from the drive's READ CAPACITY line),
    // -1 when the probe did not tell.
    long recorded() const { return recorded_; }

private:
    bool rewritable_ = false;
    bool empty_ = false;
    bool appendable_ = false;
    bool parsed_ = false;
    long capacity_ = -1;
    long recorded_ = -1;
};

// "74:00 (333000 blocks)": a length on a disc as the burner's boxes say it.
std::string DiscTimeText(long blocks);
