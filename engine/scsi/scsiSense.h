#pragma once
// Sense decoding: the text that the transport's error report writes for the sense bytes
// of a failed command. Descriptions come from the standard's ASC/ASCQ list.

class scsiSense
{
public:
    scsiSense() = default;
    virtual ~scsiSense() = default;

    // Three- or four-line report of `sense` (fixed format, at least 18 bytes readable, zero
    // where the drive gave fewer) for the target status in status[0]; a presetCode of 0 or
    // more replaces the ASC. Valid until the next call on any decoder.
    const char* printSense(const unsigned char* sense, const unsigned char* status, int presetCode);

    // Description of (asc, ascq) for a device class, or null when nothing fits. The
    // returned text may live in a static buffer that the next call overwrites.
    static const char* senseCodeText(int deviceClass, int asc, int ascq);

    // Name of a sense key 0-15.
    static const char* senseKeyName(int key);

    int deviceClass = 0;
};
