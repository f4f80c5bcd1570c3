#pragma once
// GenericMMC in the raw write mode, for drives that refuse session-at-once cue sheets: the
// host sends every block from the lead-in start through the lead-out as 2352 bytes of main
// data followed by sub-channel data it makes itself (the P-Q encoder fed with the cue sheet,
// plus CD-TEXT in the lead-in's R-W channels). Records only on empty discs and never
// multi-session.
#include "engine/drivers/GenericMMC.h"
#include "engine/encode/PQChannelEncoder.h"

#include <memory>
#include <vector>

class GenericMMCraw : public GenericMMC, private PQChannelEncoder
{
public:
    GenericMMCraw(ScsiDevice* device, int options);
    ~GenericMMCraw() override;

    // Refuses to switch multi-session on.
    int setMultiSession(bool on) override;
    int initDao(const Toc* toc) override;
    // Writes the lead-in and the first pre-gap.
    int startDao() override;
    // Writes the lead-out, flushes and waits for the drive.
    int finishDao() override;
    // 0 while no mode is chosen; RW needs the packed mode 2, RW_RAW the raw mode 3 (else -1).
    int subChannelEncodingMode(TrackData::SubChannelMode kind) const override;
    // Adds the encoder's P-Q (and the CD-TEXT or the blocks' own R-W) to every block.
    int writeData(TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba,
        const unsigned char* buffer, long count) override;
    // Page 5 for raw writing with that data block type (1, 2 or 3).
    int setWriteParameters(int dataBlockType) override;

    // 0, 2 or 3: the sub-channel mode the toc's own sub-channel data asks for.
    int getSubChannelModeFromToc();
    // Chooses the sub-channel mode the drive accepts (page 5 stays set to it).
    int setSubChannelMode();

    // 0 none chosen, 1 16-byte P-Q, 2 96-byte packed P-W, 3 96-byte raw P-W.
    int subChannelMode() const { return subChannelMode_; }

private:
    std::vector<unsigned char> writeBuffer_; // blocks of one WRITE
    std::vector<unsigned char> subChannelBuffer_; // the encoder's records of one WRITE
    std::unique_ptr<SubChannel> subChannelForm_; // prototype of the chosen record form
    int subChannelMode_ = 0;
    long cdTextStartLba_ = 0; // first lead-in block carrying CD-TEXT
    long cdTextEndLba_ = 0; // first block after them
    size_t cdTextNext_ = 0; // next CD-TEXT record to merge
};
