#pragma once
// The Sony CDU920 and CDU948: pages 0x20 (mastering, test write), 0x22 (disc information),
// 0x31 (speed), cue sheet 0xE0, byte-counted write 0xE1 with the CD-TEXT lead-in first
// (CDU948), write parameters 0xF8 (CDU948), abort 0xE2.
#include "platform/aspi/sim/vendor/VendorRecorder.h"

namespace aspi::sim
{

class SonyRecorder final : public VendorRecorder
{
public:
    // `family` is Sony920 or Sony948.
    SonyRecorder(VendorFamily family, const DriveOptions& options);

private:
    bool executeOwn(SimDevice& d, ScsiCommand& c) override;
    bool testWrite() const override;
    bool multiSession() const override;

    void cueSheet(SimDevice& d, ScsiCommand& c);
    void write(SimDevice& d, ScsiCommand& c);
    void setWriteParameters(SimDevice& d, ScsiCommand& c);
    void abortWrite(SimDevice& d, ScsiCommand& c);

    uint8_t writeParameters_[52] = {};
    int leadInNext_ = 0; // lead-in blocks still expected
};

} // namespace aspi::sim
