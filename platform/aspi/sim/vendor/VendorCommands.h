#pragma once
// Vendor command sets of simulated drives. Each sits in front of another command set (in
// the end the MMC set of Mmc.h) on the same drive core: it answers its vendor's commands
// and pages itself and hands every other command on, so a drive is assembled as a chain,
// for example WriteSessionCommands in front of PlextorCommands in front of Mmc.
#include "platform/aspi/sim/SimDevice.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace aspi::sim
{

class VendorCommands : public CommandSet
{
public:
    explicit VendorCommands(std::unique_ptr<CommandSet> next)
        : next_(std::move(next))
    {
    }

    void execute(SimDevice& device, ScsiCommand& command) override { next_->execute(device, command); }
    const char* name(uint8_t opcode) const override { return next_->name(opcode); }
    bool needsMedium(uint8_t opcode) const override { return next_->needsMedium(opcode); }
    bool busy(SimDevice& device, ScsiCommand& command) override { return next_->busy(device, command); }
    void reset(SimDevice& device) override { next_->reset(device); }

protected:
    CommandSet& next() { return *next_; }

private:
    std::unique_ptr<CommandSet> next_;
};

// One mode page of a MODE SELECT parameter list.
struct SelectedPage {
    int code = 0;
    std::vector<uint8_t> bytes; // the page with its code and length bytes
};
// The block descriptor (empty when none) and pages of a MODE SELECT(6) or (10) list; false
// when the list is malformed.
bool parseModeSelect(
    const ScsiCommand& c, std::vector<uint8_t>& descriptor, std::vector<SelectedPage>& pages);

// The write-session recorders (CDD2600 family): WRITE SESSION (0xED) with the layout of the
// session, READ SESSION INFO (0xEE), next writable address (0xE2), LOAD/UNLOAD (0xE7),
// speed and simulation page 0x23, catalog page 0x22, and address-less sequential WRITE(10)
// of 2352-byte blocks from the lead-in start through the lead-out. The session is stored
// on the disc when its last lead-out block arrives. READ SUB-CHANNEL format 0 answers as
// the current position. Without `mmcDiscInformation` the MMC recording and disc
// information commands are refused, as the older drives do; `bigEndianAudio` drives take
// and deliver audio samples most significant byte first (the CDD2600 itself).
class WriteSessionCommands : public VendorCommands
{
public:
    WriteSessionCommands(std::unique_ptr<CommandSet> next, bool mmcDiscInformation, bool bigEndianAudio);

    void execute(SimDevice& device, ScsiCommand& command) override;
    const char* name(uint8_t opcode) const override;
    bool needsMedium(uint8_t opcode) const override;
    void reset(SimDevice& device) override;

    // Test support: what the host selected.
    int writeSpeed() const { return writeSpeed_; }
    int readSpeed() const { return readSpeed_; }
    bool simulation() const { return simulate_; }
    const std::vector<uint8_t>& catalogPage() const { return catalogPage_; }
    const std::vector<uint8_t>& sessionParameters() const { return parameters_; }
    int sessionDiscType() const { return discTypeByte_; }
    // Blocks of the stream received so far (lead-in included).
    int blocksReceived() const { return received_; }

private:
    struct Planned {
        int number = 0;
        int flags = 0;
        int start = 0;
        int end = 0;
        std::vector<int> indexes;
        std::string isrc;
    };

    void modeSelect(SimDevice& d, ScsiCommand& c);
    void writeSession(SimDevice& d, ScsiCommand& c);
    void readSessionInfo(SimDevice& d, ScsiCommand& c);
    void nextWritable(SimDevice& d, ScsiCommand& c);
    void loadUnload(SimDevice& d, ScsiCommand& c);
    void write(SimDevice& d, ScsiCommand& c);
    void finish(SimDevice& d);
    // The 96 P-W bytes the drive records with a program-area or lead-out block.
    void subChannel(int lba, uint8_t* pw) const;

    bool mmcDiscInformation_;
    bool bigEndianAudio_;
    int blockLength_ = 2048;
    int writeSpeed_ = 0;
    int readSpeed_ = 0;
    bool simulate_ = false;
    std::vector<uint8_t> catalogPage_;
    std::vector<uint8_t> parameters_;
    int discTypeByte_ = 0;

    // The session being streamed.
    bool open_ = false;
    int streamStart_ = 0; // LBA of the first lead-in block
    int programStart_ = 0; // LBA of the first pre-gap block
    int leadOut_ = 0;
    int leadOutLength_ = 0;
    int received_ = 0;
    std::vector<Planned> tracks_;
};

// The Plextor readers: READ CDDA (0xD8; sub-codes 0 audio, 1 audio + formatted Q, 2 audio +
// raw P-W, 9 audio + C2 error summary and flags + raw P-W), the 0xD4 audio read and the
// speed page 0x31 through MODE SENSE/SELECT(6). Error flags are scripted per block.
class PlextorCommands : public VendorCommands
{
public:
    explicit PlextorCommands(std::unique_ptr<CommandSet> next);

    void execute(SimDevice& device, ScsiCommand& command) override;
    const char* name(uint8_t opcode) const override;
    bool needsMedium(uint8_t opcode) const override;

    // The next readings of block `lba` with sub-code 9: each reading flags the listed 16-bit
    // samples (0-1175, both bytes) and garbles their audio; after the last one the block reads clean.
    void scriptC2(int lba, std::vector<std::vector<int>> readings);
    // Test support: every speed byte written to page 0x31, in order.
    const std::vector<int>& speedHistory() const { return speeds_; }
    // READ CDDA readings of a block so far.
    int readingsOf(int lba) const;

private:
    void readCdda(SimDevice& d, ScsiCommand& c, bool d4);
    void modeSense6(SimDevice& d, ScsiCommand& c);
    void modeSelect6(SimDevice& d, ScsiCommand& c);

    uint8_t page31_[8] = { 0x31, 6 };
    std::vector<int> speeds_;
    std::map<int, std::deque<std::vector<int>>> script_;
    std::map<int, int> readings_;
};

// The Toshiba readers: audio blocks are read with READ(10) only after a MODE SELECT(6)
// whose block descriptor selects the CD-DA density (0x82) with 2352-byte blocks; other
// densities answer ILLEGAL REQUEST for audio tracks.
class ToshibaCommands : public VendorCommands
{
public:
    explicit ToshibaCommands(std::unique_ptr<CommandSet> next);

    void execute(SimDevice& device, ScsiCommand& command) override;

    int density() const { return density_; }

private:
    int density_ = 0;
    int blockLength_ = 2048;
};

// The drives of this file by their drivers' names, for the command-set option of a simulated
// drive: "cdd2600", "ricoh-mp6200", "taiyo-yuden", "plextor", "toshiba".
bool isCommandChainName(const std::string& name);
// That drive's chain in front of the MMC set `mmc` (null for another name).
std::unique_ptr<CommandSet> makeCommandChain(const std::string& name, std::unique_ptr<CommandSet> mmc);
// A drive of that kind over the image (made blank of `media` when it does not exist).
std::shared_ptr<SimDevice> makeChainedDrive(const std::string& path, const std::string& name,
    const DriveOptions& options, const std::string& media, std::shared_ptr<Clock> clock, std::string& error);

} // namespace aspi::sim
