#pragma once
// Generates the P and Q sub-channel of every block of a disc, from the start of the lead-in
// through the lead-out, out of the disc-at-once cue sheet a driver sends to the recorder:
// the lead-in table of contents, track, index, relative and absolute time, catalog number
// and ISRC blocks, the P channel and the Q CRC. Records come out in the form of the
// prototype the driver gives (16-byte P-Q or 96-byte P-W).
//
// Cue sheet entries are 8 bytes: CONTROL/ADR, TNO (0 lead-in, 1-99, 0xAA lead-out), index,
// data form, SCMS, and the entry's start as plain minute, second, frame.
#include "engine/core/MsfTime.h"
#include "engine/encode/SubChannel.h"

#include <cstdint>
#include <memory>
#include <vector>

class PQChannelEncoder
{
public:
    PQChannelEncoder() = default;
    PQChannelEncoder(const PQChannelEncoder&) = delete;
    PQChannelEncoder& operator=(const PQChannelEncoder&) = delete;
    ~PQChannelEncoder() = default;

    // Checks and takes the cue sheet; discType is the lead-in's disc type byte (0x00, 0x10
    // or 0x20) and leadInStart the lead-in's first block as an MSF at or after 90 minutes.
    // The prototype (not owned) only makes records. 0, or 1 after logging why.
    int setCueSheet(const SubChannel* prototype, int discType, const uint8_t* cueSheet, int length,
        const MsfTime& leadInStart);

    // Writes `count` records, one per block from `lba` on, each dataLength() bytes of the
    // prototype's form, back to back into `buffer`. Blocks are asked for in order without
    // gaps from the lead-in start; anything else fails with an internal error (1).
    int encode(int32_t lba, uint8_t* buffer, int count);

private:
    struct Entry {
        const uint8_t* bytes;
        int adr() const { return bytes[0] & 0x0F; }
        int control() const { return bytes[0] & 0xF0; }
        int tno() const { return bytes[1]; }
        int index() const { return bytes[2]; }
        int32_t msf() const { return (bytes[5] * 60 + bytes[6]) * 75 + bytes[7]; }
    };

    Entry entry(int i) const { return Entry { cueSheet_.data() + 8 * i }; }
    int checkCueSheet();
    // The next ADR-1 entry after entry i; the terminating zero entry when there is none.
    int nextPositionEntry(int i) const;
    // The index-1 entry of the first track after entry i's track, or the lead-out entry.
    int nextTrackStartEntry(int i) const;
    // The index-1 entry of track tno.
    int trackStartEntry(int tno) const;
    void changeEntry();
    void encodeBlock(uint8_t* out);

    std::vector<uint8_t> cueSheet_; // the entries and one zero entry that ends every scan
    int entryCount_ = 0;
    bool ready_ = false;

    int discTypeCode_ = 0;
    int firstTrack_ = 0;
    int lastTrack_ = 0;
    MsfTime leadOutStart_;
    int firstTrackCtl_ = 0;
    int lastTrackCtl_ = 0;
    int leadOutCtl_ = 0;
    int leadInEntry_ = -1;
    bool catalogPresent_ = false;

    std::vector<std::unique_ptr<SubChannel>> tocRecords_;
    int tocIndex_ = 0;
    int tocRepeat_ = 0;
    std::unique_ptr<SubChannel> positionRecord_;
    std::unique_ptr<SubChannel> catalogRecord_;
    std::unique_ptr<SubChannel> isrcRecord_;

    int currentEntry_ = 0;
    int32_t currentLba_ = 0;
    int32_t relativeCounter_ = 0;
    int32_t nextEntryLba_ = 0;
    int32_t nextTrackStartLba_ = 0;
    bool isrcPresent_ = false;
    bool catalogPending_ = false;
    bool isrcPending_ = false;
};
