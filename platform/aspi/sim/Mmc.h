#pragma once
// The SCSI-3/MMC command set of a simulated CD recorder and reader: identification, mode
// pages 0x05 and 0x2A, disc and track information, the table of contents (formats 0, 1, 2,
// 4 and 5), session-at-once recording from a cue sheet (with CD-TEXT in the lead-in) and
// raw recording of 2368- and 2448-byte blocks, blanking, and reading (READ(10), READ CD
// with sub-channel, READ SUB-CHANNEL, PLAY AUDIO and MECHANISM STATUS). Other operation
// codes answer ILLEGAL REQUEST, INVALID COMMAND OPERATION CODE.
#include "platform/aspi/sim/SimDevice.h"

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace aspi::sim
{

class Mmc : public CommandSet
{
public:
    explicit Mmc(const DriveOptions& options);

    void execute(SimDevice& device, ScsiCommand& command) override;
    const char* name(uint8_t opcode) const override;
    bool needsMedium(uint8_t opcode) const override;
    bool busy(SimDevice& device, ScsiCommand& command) override;
    void reset(SimDevice& device) override;

private:
    // One track as a cue sheet or a raw lead-in describes it while it is being recorded.
    struct PlannedTrack {
        int number = 0;
        int control = 0;
        int form = 0; // cue-sheet data form, main data part
        int subForm = 0; // 0, 0x40 or 0xC0: sub-channel data from the host
        int pregap = 0;
        int start = 0;
        int end = 0;
        std::vector<int> indexes; // index 2 ...
        std::string isrc;
    };
    struct Recording {
        enum Kind { None, SessionAtOnce, Raw } kind = None;
        bool test = false;
        bool cdTextLeadIn = false;
        int rawBlockType = 0; // 1: 2352 + 16, 2 and 3: 2352 + 96
        int leadIn = 0;
        int programStart = 0;
        int leadOut = 0;
        int next = 0; // next block the drive expects
        bool written = false; // a block has been stored
        bool finished = false; // every block up to the lead-out arrived
        int textEnd = 0; // first lead-in block after the CD-TEXT blocks received
        std::string mcn;
        std::vector<PlannedTrack> tracks;
        std::vector<uint8_t> packs; // CD-TEXT packs gathered from the lead-in
        bool packsComplete = false;
        // Raw recording: what the host's sub-channel says.
        struct Point {
            int control = 0;
            uint8_t p[3] = {};
        };
        std::map<int, Point> toc; // POINT -> entry of the lead-in Q
        struct Seen {
            int index0 = INT32_MIN;
            std::map<int, int> indexes; // index -> first block
            std::string isrc;
        };
        std::map<int, Seen> seen;
        int currentTrack = 0;
    };

    // Commands.
    void testUnitReady(SimDevice& d, ScsiCommand& c);
    void requestSense(SimDevice& d, ScsiCommand& c);
    void inquiry(SimDevice& d, ScsiCommand& c);
    void modeSense(SimDevice& d, ScsiCommand& c, bool ten);
    void modeSelect(SimDevice& d, ScsiCommand& c, bool ten);
    void readCapacity(SimDevice& d, ScsiCommand& c);
    void readDiscInformation(SimDevice& d, ScsiCommand& c);
    void readTrackInformation(SimDevice& d, ScsiCommand& c);
    void readToc(SimDevice& d, ScsiCommand& c);
    void setCdSpeed(SimDevice& d, ScsiCommand& c);
    void sendOpc(SimDevice& d, ScsiCommand& c);
    void sendCueSheet(SimDevice& d, ScsiCommand& c);
    void write10(SimDevice& d, ScsiCommand& c);
    void synchronizeCache(SimDevice& d, ScsiCommand& c);
    void blank(SimDevice& d, ScsiCommand& c);
    void startStopUnit(SimDevice& d, ScsiCommand& c);
    void preventAllow(SimDevice& d, ScsiCommand& c);
    void read10(SimDevice& d, ScsiCommand& c);
    void readCd(SimDevice& d, ScsiCommand& c);
    void readSubChannel(SimDevice& d, ScsiCommand& c);
    void playAudio10(SimDevice& d, ScsiCommand& c);
    void mechanismStatus(SimDevice& d, ScsiCommand& c);
    void getConfiguration(SimDevice& d, ScsiCommand& c);
    void readBufferCapacity(SimDevice& d, ScsiCommand& c);

    // Recording.
    bool parseCueSheet(SimDevice& d, const uint8_t* sheet, int length, Recording& r, std::string& why);
    int hostBlockSize(const Recording& r, int lba) const; // -1 outside the session
    void composeSaoBlock(
        const Recording& r, int lba, const uint8_t* host, int hostSize, uint8_t* block) const;
    void composeRawBlock(Recording& r, int lba, const uint8_t* host, uint8_t* block);
    void gatherCdText(Recording& r, const uint8_t* pw);
    // Timed drives: holds the command until `size` (in 2352-byte blocks) fits in the buffer;
    // false when that would take long (the drive answers "long write in progress").
    bool waitForBuffer(SimDevice& d, double size);
    double buffered(double from) const; // blocks received beyond `from`, in 2352-byte blocks
    double laserLimit() const;
    void recordingFinished(SimDevice& d);
    void finishRecording(SimDevice& d); // writes the session into the disc description
    void spoilRecording(SimDevice& d);
    bool rawLayout(SimDevice& d, Recording& r, Session& session, std::vector<Track>& tracks);
    void drain(SimDevice& d);

    // Reading.
    bool readable(const Disc& disc, int lba) const;
    uint8_t writeType() const { return page5_[2] & 0x0F; }
    // A new session may be recorded on the disc in this drive.
    bool recordable(const Disc& disc) const
    {
        return disc.appendable() && (options_.writesCdRw || !disc.rewritable());
    }

    DriveOptions options_;
    int blockLength_ = 2048;
    uint8_t page5_[52] = {};
    int readSpeed_ = 0; // kB/s
    int writeSpeed_ = 0;
    int playLba_ = 0;
    uint8_t audioStatus_ = 0x15;
    Recording recording_;
    // The drive working on its own: blanking (ASCQ 7) or writing the lead-out (ASCQ 8).
    uint64_t busyFrom_ = 0, busyUntil_ = 0;
    uint8_t busyAscq_ = 0;
    bool finalizePending_ = false;
    // Timed drives: the block under the laser of the recording in progress. It starts at the
    // lead-in with the first block received and moves on at the write speed, through the
    // lead-in the drive writes itself, but never past a block it has not received.
    double laser_ = 0;
    bool laserRunning_ = false;
    uint64_t lastDrain_ = 0;
};

} // namespace aspi::sim
