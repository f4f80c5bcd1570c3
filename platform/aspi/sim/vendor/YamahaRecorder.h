#pragma once
// The Yamaha CDR10x: vendor page 0x31 (speed, test write) and 0x32 (write format), cue sheet
// 0xEA with data type/form and BCD times, WRITE TRACK 0xE6, WRITE(10), SYNCHRONIZE CACHE ends
// the disc.
#include "platform/aspi/sim/vendor/VendorRecorder.h"

namespace aspi::sim
{

class YamahaRecorder final : public VendorRecorder
{
public:
    explicit YamahaRecorder(const DriveOptions& options);

private:
    bool executeOwn(SimDevice& d, ScsiCommand& c) override;
    bool testWrite() const override;
    bool multiSession() const override { return false; }

    void cueSheet(SimDevice& d, ScsiCommand& c);
    void writeTrack(SimDevice& d, ScsiCommand& c);
    void write10(SimDevice& d, ScsiCommand& c);
    void synchronizeCache(SimDevice& d, ScsiCommand& c);
};

} // namespace aspi::sim
