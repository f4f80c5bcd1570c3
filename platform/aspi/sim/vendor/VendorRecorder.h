#pragma once
// Simulated pre-MMC recorders of three vendors on the simulator core (SimDevice.h), each
// with its own command set for recording:
//   Yamaha CDR10x   vendor page 0x31 (speed, test write) and 0x32 (write format), cue sheet
//                   0xEA with data type/form and BCD times, WRITE TRACK 0xE6, WRITE(10),
//                   SYNCHRONIZE CACHE ends the disc.
//   Teac CD-R55     write density by MODE SELECT block descriptor, pages 0x21 (preview),
//                   0x22 (write method), 0x31 (speed), next writable address 0xE6, disc
//                   judgement and power calibration 0xEC, subcode ranges 0xE4/0xB3/0xC2,
//                   lead-in toc, catalog and ISRC through 0xC2, WRITE(10) whose byte 9 = 0
//                   marks the last command, WRITE(10) of nothing aborts.
//   Sony CDU920/948 pages 0x20 (mastering, test write), 0x22 (disc information), 0x31
//                   (speed), cue sheet 0xE0, byte-counted write 0xE1 with the CD-TEXT lead-in
//                   first (CDU948), write parameters 0xF8 (CDU948), abort 0xE2.
// All of them read with READ(10) of 2048 or 2340 bytes, READ CD-DA 0xD8 (2352 audio bytes and
// 16 Q bytes: Yamaha and Teac deliver CONTROL and ADR as two bytes and no CRC), and a vendor
// raw READ TOC (CDB byte 9 = 0x80, BCD times); inquiry, unit readiness, loading and READ
// SUB-CHANNEL are the MMC set's.
#include "platform/aspi/sim/Mmc.h"
#include "platform/aspi/sim/SimDevice.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace aspi::sim
{

enum class VendorFamily { Yamaha, Teac, Sony920, Sony948 };

class VendorRecorder : public CommandSet
{
public:
    VendorRecorder(VendorFamily family, const DriveOptions& options);
    ~VendorRecorder() override;

    void execute(SimDevice& device, ScsiCommand& command) override;
    const char* name(uint8_t opcode) const override;
    bool needsMedium(uint8_t opcode) const override;
    bool busy(SimDevice& device, ScsiCommand& command) override;
    void reset(SimDevice& device) override;

    // What the host handed over, for tests.
    struct SubcodeRange {
        int start = 0;
        int end = 0;
        bool p = false;
        int control = 0;
        int track = 0; // binary
        int index = 0;
    };
    VendorFamily family() const { return family_; }
    const std::vector<uint8_t>& cueSheet() const { return cueSheet_; } // last one accepted
    const std::vector<SubcodeRange>& subcodes() const { return subcodes_; } // Teac
    const std::vector<uint8_t>& leadInToc() const { return leadInToc_; } // Teac, 5-byte entries
    const std::vector<uint8_t>& cdTextPacks() const { return packs_; } // CD-TEXT of the lead-in
    int cdTextBlocks() const { return cdTextBlocks_; } // lead-in blocks that arrived
    int density() const { return density_; }
    int blockLength() const { return blockLength_; }
    const std::vector<uint8_t>& page(int code) const;
    bool judged() const { return judged_; }
    bool calibrated() const { return calibrated_; }

private:
    struct PlannedTrack {
        int number = 0;
        int control = 0;
        int mode = 0; // 0 audio, 1 mode 1, 2 mode 2
        int hostSize = 2352;
        int pregap = 0;
        int start = INT32_MIN;
        int end = 0;
        std::vector<int> indexes;
        std::string isrc;
    };
    struct Plan {
        bool ready = false;
        std::vector<PlannedTrack> tracks;
        std::string mcn;
        int leadOut = 0;
        int discType = 0;
        bool cdTextLeadIn = false;
    };
    struct Recording {
        bool active = false;
        bool test = false;
        bool written = false;
        bool finished = false;
        int next = 0;
    };

    // Commands of every family.
    void modeSense6(SimDevice& d, ScsiCommand& c);
    void modeSelect6(SimDevice& d, ScsiCommand& c);
    void readCapacity(SimDevice& d, ScsiCommand& c);
    void read10(SimDevice& d, ScsiCommand& c);
    void readCdDa(SimDevice& d, ScsiCommand& c);
    void readToc(SimDevice& d, ScsiCommand& c);
    // Yamaha.
    void yamahaCueSheet(SimDevice& d, ScsiCommand& c);
    void writeTrack(SimDevice& d, ScsiCommand& c);
    void write10(SimDevice& d, ScsiCommand& c);
    void synchronizeCache(SimDevice& d, ScsiCommand& c);
    // Teac.
    void nextWritableAddress(SimDevice& d, ScsiCommand& c);
    void judgeOrCalibrate(SimDevice& d, ScsiCommand& c);
    void clearSubcodes(SimDevice& d, ScsiCommand& c);
    void setLimits(SimDevice& d, ScsiCommand& c);
    void setSubcodeData(SimDevice& d, ScsiCommand& c);
    bool teacPlan(SimDevice& d);
    // Sony.
    void sonyCueSheet(SimDevice& d, ScsiCommand& c);
    void sonyWrite(SimDevice& d, ScsiCommand& c);
    void sonyWriteParameters(SimDevice& d, ScsiCommand& c);
    void sonyAbort(SimDevice& d, ScsiCommand& c);

    // Shared by the cue sheet readers: orders the track entries into the plan.
    bool addEntry(const Disc& disc, int tno, int index, int control, int mode, int hostSize, int time,
        std::string& why);
    bool finishPlan(const Disc& disc, std::string& why);
    const PlannedTrack* trackOf(int lba) const;
    // Stores `count` blocks from `host` at `lba` (sizes by the plan or `hostSize`).
    bool store(SimDevice& d, ScsiCommand& c, int lba, int count, const uint8_t* host, int hostSize);
    void composeBlock(
        int lba, const PlannedTrack& t, const uint8_t* host, int hostSize, uint8_t* block) const;
    void gatherCdText(const uint8_t* pw);
    void finishRecording(SimDevice& d);
    void spoilRecording(SimDevice& d);
    bool testWrite() const;
    bool multiSession() const;
    bool isSony() const { return family_ == VendorFamily::Sony920 || family_ == VendorFamily::Sony948; }

    VendorFamily family_;
    DriveOptions options_;
    Mmc mmc_; // the commands the drives share with MMC drives
    std::map<int, std::vector<uint8_t>> pages_;
    int density_ = 0;
    int blockLength_ = 2048;
    Plan plan_;
    Recording recording_;
    std::vector<uint8_t> cueSheet_;
    // Teac layout.
    std::vector<SubcodeRange> subcodes_;
    std::vector<uint8_t> leadInToc_;
    std::map<int, std::string> teacIsrc_;
    std::string teacMcn_;
    int limitStart_ = 0, limitLength_ = -1;
    bool judged_ = false, calibrated_ = false;
    // Sony.
    uint8_t writeParameters_[52] = {};
    std::vector<uint8_t> packs_;
    int cdTextBlocks_ = 0;
    bool cdTextCycled_ = false;
    int leadInNext_ = 0; // Sony: lead-in blocks still expected
};

// The family of a command-set name: "yamaha", "teac", "sony-cdu920", "sony-cdu948".
bool vendorFamilyByName(const std::string& name, VendorFamily& family);

// A drive of `family` over the image (created blank from `media` when it does not exist).
// `commands`, when given, receives the command set, which the drive owns.
std::shared_ptr<SimDevice> makeVendorDrive(const std::string& image, VendorFamily family,
    const DriveOptions& options, const std::string& media, std::shared_ptr<Clock> clock,
    VendorRecorder** commands, std::string& error);

} // namespace aspi::sim
