#pragma once
// Simulated pre-MMC recorders of three vendors on the simulator core (SimDevice.h), each
// with its own command set for recording: the Yamaha CDR10x (YamahaRecorder.h), the Teac
// CD-R55 (TeacRecorder.h), the Sony CDU920 and CDU948 (SonyRecorder.h).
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

// The base of the three vendors' command sets: mode pages, reading, the plan of the disc
// from a cue sheet or a layout, and storing the written blocks. Each vendor adds its own
// recording commands (YamahaRecorder.h, TeacRecorder.h, SonyRecorder.h).
class VendorRecorder : public CommandSet
{
public:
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

protected:
    VendorRecorder(VendorFamily family, const DriveOptions& options);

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

    // The vendor's own commands; false: not a command of the drive.
    virtual bool executeOwn(SimDevice& d, ScsiCommand& c) = 0;
    // Whether the pages set ask for a test write, and for a disc left open.
    virtual bool testWrite() const = 0;
    virtual bool multiSession() const = 0;

    // Commands of every family.
    void modeSense6(SimDevice& d, ScsiCommand& c);
    void modeSelect6(SimDevice& d, ScsiCommand& c);
    void readCapacity(SimDevice& d, ScsiCommand& c);
    void read10(SimDevice& d, ScsiCommand& c);
    void readCdDa(SimDevice& d, ScsiCommand& c);
    void readToc(SimDevice& d, ScsiCommand& c);

    // Shared by the cue sheet readers: orders the track entries into the plan.
    bool addEntry(const Disc& disc, int tno, int index, int control, int mode, int hostSize, int time,
        std::string& why);
    bool finishPlan(const Disc& disc, std::string& why);
    const PlannedTrack* trackOf(int lba) const;
    // The first and last track of a WRITE(10) of `count` blocks at `lba`, which must be the
    // next address of the recording; false when refused (the command's status is set).
    bool placeWrite(
        ScsiCommand& c, int lba, int count, const PlannedTrack*& first, const PlannedTrack*& last);
    // Stores the blocks of a WRITE(10) of `hostSize` bytes each and marks the recording
    // finished at the lead-out; false when refused.
    bool writeBlocks(SimDevice& d, ScsiCommand& c, int lba, int count, int hostSize);
    // Stores `count` blocks from `host` at `lba` (sizes by the plan or `hostSize`).
    bool store(SimDevice& d, ScsiCommand& c, int lba, int count, const uint8_t* host, int hostSize);
    void composeBlock(
        int lba, const PlannedTrack& t, const uint8_t* host, int hostSize, uint8_t* block) const;
    void gatherCdText(const uint8_t* pw);
    void finishRecording(SimDevice& d);
    void spoilRecording(SimDevice& d);
    // A new recording of the plan, from the first track's pregap.
    void startRecording();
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
    bool judged_ = false, calibrated_ = false;
    // CD-TEXT of the lead-in (Sony).
    std::vector<uint8_t> packs_;
    int cdTextBlocks_ = 0;
    bool cdTextCycled_ = false;
};

// The family of a command-set name: "yamaha", "teac", "sony-cdu920", "sony-cdu948".
bool vendorFamilyByName(const std::string& name, VendorFamily& family);

// The command set of a `family` recorder.
std::unique_ptr<VendorRecorder> makeVendorRecorder(VendorFamily family, const DriveOptions& options);

// A drive of `family` over the image (created blank from `media` when it does not exist).
// `commands`, when given, receives the command set, which the drive owns.
std::shared_ptr<SimDevice> makeVendorDrive(const std::string& image, VendorFamily family,
    const DriveOptions& options, const std::string& media, std::shared_ptr<Clock> clock,
    VendorRecorder** commands, std::string& error);

} // namespace aspi::sim
