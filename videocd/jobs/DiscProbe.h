#pragma once
// What a disc probe (the engine's DISK_INFO lines) tells about the disc in the drive.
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

private:
    bool rewritable_ = false;
    bool empty_ = false;
    bool appendable_ = false;
    bool parsed_ = false;
    long capacity_ = -1;
};
