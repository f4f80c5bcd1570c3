#pragma once
// A driver on a simulated recorder (testing/drive/SimRecorder.h); a small stand-in
// for the disc writer that streams a toc through any driver as the engine does; and helpers
// to read the drive's command trace and its disc.
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/Track.h"
#include "engine/disc/TrackBlockReader.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/GenericMMC.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/aspi/sim/SimDrive.h"
#include "platform/win/Clock.h"
#include "testing/drive/SimAspi.h"
#include "testing/drive/SimRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace mmc_test
{

using aspi::sim::DriveOptions;
using aspi::sim::Fault;
using aspi::sim::TraceEntry;

// One simulated recorder at address 0:0:0 behind the in-process ASPI layer, on the
// platform's fake clock.
using testing_support::SimRecorder;

// Streams a toc through a driver the way the engine's disc writer does: initDao, the start of
// the session from the disc information, startDao, every track's blocks through writeData in
// the driver's encoding (audio samples, and every block of a raw driver, in the drive's byte
// order), finishDao; abortDao after a failure. Returns the step that failed (0 none):
// 1 initDao, 2 startDao, 3 writeData, 4 finishDao, 5 reading the toc's data.
inline int writeToc(CdrDriverCommon& driver, const Toc& toc, long blocksPerCall = 75)
{
    if (driver.initDao(&toc) != 0)
        return 1;
    const DiskInfo* info = driver.diskInfo();
    long lba = info ? info->thisSessionLba : 0;
    if (driver.startDao() != 0) {
        driver.abortDao();
        return 2;
    }
    const int encodingMode = driver.encodingMode();
    std::vector<uint8_t> buffer(size_t(blocksPerCall) * 2448);
    TrackCursor cursor(&toc);
    for (const Track* track = cursor.first(); track; track = cursor.next()) {
        TrackBlockReader reader(track);
        if (reader.openData() != 0)
            return 5;
        const TrackData::Mode mode = encodingMode ? track->mode() : TrackData::AUDIO;
        const TrackData::SubChannelMode kind = track->subChannelType();
        const int length = driver.blockSize(mode, kind);
        const bool swap
            = (track->mode() == TrackData::AUDIO || encodingMode == 0) && !driver.bigEndianSamples();
        for (;;) {
            const int got = reader.readData(encodingMode, driver.subChannelEncodingMode(kind),
                int32_t(lba + 150), buffer.data(), int(blocksPerCall));
            if (got < 0)
                return 5;
            if (got == 0)
                break;
            if (swap)
                for (int i = 0; i < got; ++i)
                    for (int k = 0; k + 1 < 2352; k += 2)
                        std::swap(buffer[size_t(i) * size_t(length) + size_t(k)],
                            buffer[size_t(i) * size_t(length) + size_t(k) + 1]);
            if (driver.writeData(mode, kind, lba, buffer.data(), got) != 0) {
                driver.abortDao();
                return 3;
            }
        }
    }
    if (driver.finishDao() != 0) {
        driver.abortDao();
        return 4;
    }
    return 0;
}

// A file of `bytes` bytes whose byte i is (i * 7 + seed) & 0xFF.
inline std::string patternFile(testing_support::TempDir& dir, const std::string& name, size_t bytes, int seed)
{
    std::string data(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        data[i] = char((i * 7 + size_t(seed)) & 0xFF);
    return dir.write(name, data);
}

// The Q channel (12 bytes) of a stored block's P-W bytes.
inline void qOf(const uint8_t* pw, uint8_t q[12])
{
    for (int n = 0; n < 12; ++n) {
        q[n] = 0;
        for (int b = 0; b < 8; ++b)
            q[n] = uint8_t(q[n] << 1 | ((pw[8 * n + b] >> 6) & 1));
    }
}

inline bool pOf(const uint8_t* pw)
{
    return pw[0] & 0x80;
}

// CRC-16-CCITT of the ten Q bytes, register 0; the disc stores it complemented.
inline bool qCrcValid(const uint8_t q[12])
{
    uint16_t r = 0;
    for (int i = 0; i < 10; ++i) {
        r ^= uint16_t(q[i] << 8);
        for (int b = 0; b < 8; ++b)
            r = (r & 0x8000) ? uint16_t((r << 1) ^ 0x1021) : uint16_t(r << 1);
    }
    return q[10] == uint8_t(~(r >> 8)) && q[11] == uint8_t(~r);
}

inline int fromBcd(uint8_t b)
{
    return (b >> 4) * 10 + (b & 15);
}

inline constexpr int kTrackBlocks = 300;

inline long lbaOf(const TraceEntry& e)
{
    return long(
        int32_t(uint32_t(e.cdb[2]) << 24 | uint32_t(e.cdb[3]) << 16 | uint32_t(e.cdb[4]) << 8 | e.cdb[5]));
}

inline int countOf(const TraceEntry& e)
{
    return e.cdb[7] << 8 | e.cdb[8];
}

// A data track (mode 1) and an audio track with a 2-second pre-gap, 300 blocks each, from
// pattern files; optionally with the audio track's ISRC and copy flag and with CD-TEXT.
struct Image {
    std::unique_ptr<Toc> toc = std::make_unique<Toc>();
    std::string dataFile;
    std::string audioFile;

    Image(testing_support::TempDir& dir, bool cdText, bool isrc = false)
    {
        dataFile = patternFile(dir, "data.bin", kTrackBlocks * 2048, 1);
        audioFile = patternFile(dir, "audio.raw", kTrackBlocks * 2352, 5);
        toc->setDiscType(Toc::CD_ROM);
        Track data(TrackData::MODE1, TrackData::SUBCHAN_NONE);
        data.appendPiece(TrackData(
            TrackData::MODE1, TrackData::SUBCHAN_NONE, dataFile.c_str(), 0, uint64_t(kTrackBlocks) * 2048));
        toc->appendTrack(&data);
        Track audio(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        audio.appendPiece(TrackData(uint64_t(150) * 588));
        audio.appendPiece(TrackData(audioFile.c_str(), 0, 0, uint64_t(kTrackBlocks) * 588));
        audio.setStart(MsfTime(150));
        if (isrc) {
            audio.setIsrc("DEA120000017");
            audio.setCopyPermitted(true);
        }
        toc->appendTrack(&audio);
        if (cdText) {
            toc->setCdTextLanguage(0, 0x09);
            toc->addCdTextItem(0, new CdTextItem(CdTextItem::TITLE, 0, "Harbour Lights"));
            toc->addCdTextItem(0, new CdTextItem(CdTextItem::PERFORMER, 0, "The Keepers"));
            toc->addCdTextItem(1, new CdTextItem(CdTextItem::TITLE, 0, "Logbook"));
            toc->addCdTextItem(2, new CdTextItem(CdTextItem::TITLE, 0, "Fog Horn"));
        }
    }
};

// Runs of equal operation codes collapsed to one.
inline std::vector<int> collapsed(const std::vector<int>& ops)
{
    std::vector<int> out;
    for (int op : ops)
        if (out.empty() || out.back() != op)
            out.push_back(op);
    return out;
}

// Blocks that WRITE(10) commands (answered GOOD) covered, as [first, end) ranges merged.
inline std::vector<std::pair<long, long>> writtenRanges(const std::vector<TraceEntry>& writes)
{
    std::vector<std::pair<long, long>> ranges;
    for (const TraceEntry& e : writes) {
        if (e.status != 0)
            continue;
        const long from = lbaOf(e), to = from + countOf(e);
        if (!ranges.empty() && ranges.back().second == from)
            ranges.back().second = to;
        else
            ranges.emplace_back(from, to);
    }
    return ranges;
}

inline Fault longWriteInProgress(int opcode, int times, int after = 0)
{
    Fault f;
    f.kind = Fault::CheckCondition;
    f.opcode = opcode;
    f.key = 2;
    f.asc = 0x04;
    f.ascq = 0x08;
    f.times = times;
    f.after = after;
    return f;
}

} // namespace mmc_test
