#pragma once
// The Teac CD-R55: write density by MODE SELECT block descriptor, pages 0x21 (preview), 0x22
// (write method), 0x31 (speed), next writable address 0xE6, disc judgement and power
// calibration 0xEC, subcode ranges 0xE4/0xB3/0xC2, lead-in toc, catalog and ISRC through 0xC2,
// WRITE(10) whose byte 9 = 0 marks the last command, WRITE(10) of nothing aborts.
#include "platform/aspi/sim/vendor/VendorRecorder.h"

namespace aspi::sim
{

class TeacRecorder final : public VendorRecorder
{
public:
    explicit TeacRecorder(const DriveOptions& options);

private:
    bool executeOwn(SimDevice& d, ScsiCommand& c) override;
    bool testWrite() const override;
    bool multiSession() const override;

    void nextWritableAddress(SimDevice& d, ScsiCommand& c);
    void judgeOrCalibrate(SimDevice& d, ScsiCommand& c);
    void clearSubcodes(SimDevice& d, ScsiCommand& c);
    void setLimits(SimDevice& d, ScsiCommand& c);
    void setSubcodeData(SimDevice& d, ScsiCommand& c);
    void write10(SimDevice& d, ScsiCommand& c);
    // The plan from the subcode ranges and the lead-in toc the host set.
    bool planFromLayout(SimDevice& d);

    std::map<int, std::string> isrc_;
    std::string mcn_;
    int limitStart_ = 0, limitLength_ = -1;
};

} // namespace aspi::sim
