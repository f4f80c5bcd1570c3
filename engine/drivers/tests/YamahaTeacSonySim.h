#pragma once
// The Yamaha, Teac and Sony drivers on simulated drives of their own command sets
// (platform/aspi/sim/vendor/VendorRecorder.h) behind the in-process ASPI layer, with the
// platform's fake clock shared by driver and drive; small tocs made from pattern files; and
// discs laid out directly in a drive's image for the read tests.
#include "engine/disc/Toc.h"
#include "engine/disc/Track.h"
#include "engine/drivers/tests/GenericMMCSim.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/vendor/VendorRecorder.h"
#include "platform/win/Clock.h"
#include "testing/drive/SimAspi.h"
#include "testing/drive/SimRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vendor_test
{

using aspi::sim::VendorFamily;

// One simulated vendor recorder at address 0:0:0.
class VendorDrive : public testing_support::SimRecorder
{
public:
    explicit VendorDrive(VendorFamily family, const aspi::sim::DriveOptions& options = {},
        const aspi::sim::Disc* disc = nullptr)
        : SimRecorder(Later {})
    {
        aspi::sim::Disc blank;
        aspi::sim::blankDisc("cdr", blank);
        start(disc ? *disc : blank, options, [&](const aspi::sim::DriveOptions& o) {
            auto set = aspi::sim::makeVendorRecorder(family, o);
            commands_ = set.get();
            return set;
        });
    }

    aspi::sim::VendorRecorder& commands() { return *commands_; }
    std::vector<aspi::sim::TraceEntry> commandsOf(int opcode) { return SimRecorder::commands(opcode); }

private:
    aspi::sim::VendorRecorder* commands_ = nullptr;
};

using mmc_test::patternFile;

// A CHECK CONDITION answer to `opcode`, `times` times.
inline aspi::sim::Fault checkCondition(int opcode, int key, int asc, int times)
{
    aspi::sim::Fault f;
    f.kind = aspi::sim::Fault::CheckCondition;
    f.opcode = opcode;
    f.key = uint8_t(key);
    f.asc = uint8_t(asc);
    f.times = times;
    return f;
}

// One 8-byte cue-sheet entry, and entries joined into a sheet.
inline std::vector<unsigned char> entry(int a, int b, int c, int d, int e, int f, int g, int h)
{
    return { static_cast<unsigned char>(a), static_cast<unsigned char>(b), static_cast<unsigned char>(c),
        static_cast<unsigned char>(d), static_cast<unsigned char>(e), static_cast<unsigned char>(f),
        static_cast<unsigned char>(g), static_cast<unsigned char>(h) };
}

inline std::vector<unsigned char> join(const std::vector<std::vector<unsigned char>>& entries)
{
    std::vector<unsigned char> all;
    for (const auto& e : entries)
        all.insert(all.end(), e.begin(), e.end());
    return all;
}

// An audio track of `blocks` blocks of silence with a pre-gap of `pregap` blocks.
inline Track silence(long blocks, long pregap = 0)
{
    Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    t.appendPiece(TrackData(uint64_t(pregap + blocks) * 588));
    if (pregap > 0)
        t.setStart(MsfTime(int32_t(pregap)));
    return t;
}

// A data track (mode 1, 300 blocks) followed by an audio track of 300 blocks with a 2-second
// pre-gap, ISRC and copy flag, both from pattern files; the disc has a catalog number.
struct DataAndAudio {
    std::unique_ptr<Toc> toc = std::make_unique<Toc>();
    std::string dataFile;
    std::string audioFile;
    static constexpr int kBlocks = 300;

    explicit DataAndAudio(
        testing_support::TempDir& dir, TrackData::Mode dataMode = TrackData::MODE1, int audioIndexMark = 0)
    {
        const int dataBlock = dataMode == TrackData::MODE1 ? 2048 : 2336;
        dataFile = patternFile(dir, "data.bin", size_t(kBlocks) * dataBlock, 1);
        audioFile = patternFile(dir, "audio.raw", size_t(kBlocks) * 2352, 5);
        toc->setDiscType(dataMode == TrackData::MODE1 ? Toc::CD_ROM : Toc::CD_ROM_XA);
        toc->setCatalog("4006381333931");
        Track data(dataMode, TrackData::SUBCHAN_NONE);
        data.appendPiece(TrackData(
            dataMode, TrackData::SUBCHAN_NONE, dataFile.c_str(), 0, uint64_t(kBlocks) * uint64_t(dataBlock)));
        toc->appendTrack(&data);
        Track audio(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        audio.appendPiece(TrackData(uint64_t(150) * 588));
        audio.appendPiece(TrackData(audioFile.c_str(), 0, 0, uint64_t(kBlocks) * 588));
        audio.setStart(MsfTime(150));
        audio.setIsrc("DEA120000017");
        audio.setCopyPermitted(true);
        if (audioIndexMark > 0)
            audio.appendIndexMark(MsfTime(audioIndexMark));
        toc->appendTrack(&audio);
    }

    // The recorded disc holds what the files hold: the data track's user data at 0..299 and
    // the audio (swapped to the drive's little-endian samples) at 450..749.
    void expectRecorded(VendorDrive& sim, int offset = 0) const
    {
        const std::string data = testing_support::TempDir::read(dataFile);
        const std::string audio = testing_support::TempDir::read(audioFile);
        for (int b = 0; b < kBlocks; ++b) {
            const auto sector = sim.block(offset + b);
            ASSERT_EQ(std::memcmp(sector.data() + 16, data.data() + size_t(b) * 2048, 2048), 0)
                << "block " << b;
        }
        for (int b = 0; b < kBlocks; ++b) {
            const auto samples = sim.block(offset + 450 + b);
            for (int i = 0; i < 2352; ++i)
                ASSERT_EQ(samples[size_t(i)], uint8_t(audio[size_t(b) * 2352 + size_t(i ^ 1)]))
                    << "audio block " << b << " byte " << i;
        }
    }
};

// Position of a trace entry's CDB order: the operation and its first block.
inline int opcodeIndex(const std::vector<aspi::sim::TraceEntry>& trace, int opcode, bool last = false)
{
    int found = -1;
    for (size_t i = 0; i < trace.size(); ++i)
        if (trace[i].opcode() == opcode && (found < 0 || last))
            found = int(i);
    return found;
}

inline long lbaOf(const aspi::sim::TraceEntry& e)
{
    return long(
        int32_t(uint32_t(e.cdb[2]) << 24 | uint32_t(e.cdb[3]) << 16 | uint32_t(e.cdb[4]) << 8 | e.cdb[5]));
}

// Runs the engine's disc writer (reader thread, ring buffer, writer) for the toc.
inline int recordWithEngine(Toc* toc, CdrDriverCommon* driver)
{
    cdrEngine engine(nullptr, nullptr, 0, 2);
    return engine.writeDiskAtOnce(toc, driver, 10, 0, 0, 0);
}

// Lays a recorded disc out in the drive's image: one session holding `tracks`, each block's
// main data made by `fill` (lba, track, 2352-byte sector) and its Q from the layout.
template <class Fill>
void layOutDisc(aspi::sim::SimDevice& drive, const std::vector<aspi::sim::Track>& tracks, int leadOut,
    const std::string& mcn, Fill fill)
{
    aspi::sim::Disc disc = drive.image().disc();
    aspi::sim::Session s;
    s.leadIn = disc.nextLeadIn();
    s.leadOut = leadOut;
    s.mcn = mcn;
    disc.sessions.push_back(s);
    disc.tracks = tracks;
    disc.closed = true;
    for (const aspi::sim::Track& t : tracks) {
        for (int lba = t.pregap; lba < t.end; ++lba) {
            uint8_t block[aspi::sim::ImageFile::kBlock] = {};
            fill(lba, t, block);
            drive.image().write(lba, 1, block);
        }
    }
    ASSERT_TRUE(drive.saveDisc(disc));
}

} // namespace vendor_test
