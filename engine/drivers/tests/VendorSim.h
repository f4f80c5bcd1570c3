#pragma once
// Vendor drivers on simulated drives: a drive whose command set is a chain of vendor command
// sets in front of the MMC set (platform/aspi/sim/vendor), behind the in-process ASPI layer,
// with the platform's fake clock; a stand-in for the disc writer that streams a toc through
// any driver; and a recorded audio disc made directly in an image file.
#include "engine/disc/Toc.h"
#include "engine/disc/TocSampleReader.h"
#include "engine/disc/Track.h"
#include "engine/disc/TrackBlockReader.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/tests/GenericMMCSim.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/Mmc.h"
#include "platform/aspi/sim/vendor/VendorCommands.h"
#include "platform/win/Clock.h"
#include "testing/drive/SimAspi.h"
#include "testing/drive/SimRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace chain_test
{

using aspi::sim::DriveOptions;
using aspi::sim::Fault;
using aspi::sim::TraceEntry;

// The command set chain of a drive, given the MMC set at its end.
using Chain
    = std::function<std::unique_ptr<aspi::sim::CommandSet>(std::unique_ptr<aspi::sim::CommandSet> mmc)>;

// One simulated drive at 0:0:0 over an image in a temporary folder (or a given image).
class VendorDrive : public testing_support::SimRecorder
{
public:
    VendorDrive(const Chain& chain, const DriveOptions& options, const aspi::sim::Disc& disc)
        : SimRecorder(Later {})
    {
        start(disc, options, chained(chain));
    }
    VendorDrive(const Chain& chain, const DriveOptions& options, const std::string& image)
        : SimRecorder(Later {})
    {
        start(image, options, chained(chain));
    }

private:
    static CommandSetFactory chained(const Chain& chain)
    {
        return [chain](const DriveOptions& o) { return chain(std::make_unique<aspi::sim::Mmc>(o)); };
    }
};

inline DriveOptions identity(const char* vendor, const char* product)
{
    DriveOptions o;
    o.vendor = vendor;
    o.product = product;
    return o;
}

inline aspi::sim::Disc blank(const char* media = "cdr")
{
    aspi::sim::Disc disc;
    aspi::sim::blankDisc(media, disc);
    return disc;
}

using mmc_test::writeToc;

// The audio bytes (as on the disc) of block `lba` of the recorded test disc.
inline void audioPattern(int lba, uint8_t* out)
{
    for (int i = 0; i < 2352; ++i)
        out[i] = uint8_t((lba * 31 + i * 7) & 0xFF);
}

// A closed disc with one session of audio tracks recorded from block 0 on: track n starts
// at starts[n - 1] (index 1; the first has a 150-block pre-gap, the others none) and the
// last ends at `end`. Every block carries audioPattern and a Q channel with its position;
// `isrcBlock` (when >= 0) carries an ISRC Q of track 1 instead, `index2` (when > 0) starts
// index 2 of track 1 there, and from `leadOutQ` (when > 0) on the Q says lead-out.
struct AudioDisc {
    std::vector<int> starts = { 0 };
    int end = 300;
    int isrcBlock = -1;
    std::string isrc = "DEA120000017";
    int index2 = 0;
    int leadOutQ = 0;

    aspi::sim::Disc disc() const
    {
        aspi::sim::Disc d;
        aspi::sim::blankDisc("cdr", d);
        aspi::sim::Session s;
        s.leadIn = d.atip.leadInStart;
        s.leadOut = end;
        d.sessions.push_back(s);
        for (size_t i = 0; i < starts.size(); ++i) {
            aspi::sim::Track t;
            t.number = int(i) + 1;
            t.pregap = i == 0 ? -150 : starts[i];
            t.start = starts[i];
            t.end = i + 1 < starts.size() ? starts[i + 1] : end;
            if (i == 0 && index2 > 0)
                t.indexes.push_back(index2);
            t.isrc = i == 0 ? isrc : "";
            d.tracks.push_back(t);
        }
        d.closed = true;
        return d;
    }

    // The image file with the disc and its blocks.
    std::string write(testing_support::TempDir& dir, const std::string& name = "audio.simcd") const
    {
        const std::string path = dir.file(name);
        std::string error;
        auto image = aspi::sim::ImageFile::create(path, disc(), error);
        if (!image)
            throw std::runtime_error(error);
        std::vector<uint8_t> block(aspi::sim::ImageFile::kBlock);
        for (int lba = -150; lba < end; ++lba) {
            std::fill(block.begin(), block.end(), 0);
            if (lba >= 0)
                audioPattern(lba, block.data());
            int track = 1;
            for (size_t i = 0; i < starts.size(); ++i)
                if (lba >= starts[i])
                    track = int(i) + 1;
            const int start = starts[size_t(track - 1)];
            uint8_t q[12] = {};
            if (lba == isrcBlock) {
                q[0] = 0x03;
                aspi::sim::encodeIsrc(isrc, q + 1);
            } else {
                const bool leadOut = leadOutQ > 0 && lba >= leadOutQ;
                const int index = lba < start ? 0 : (index2 > 0 && track == 1 && lba >= index2) ? 2 : 1;
                const int rel = leadOut ? lba - leadOutQ : lba < start ? start - lba : lba - start;
                q[0] = 0x01;
                q[1] = leadOut ? 0xAA : aspi::sim::toBcd(track);
                q[2] = aspi::sim::toBcd(leadOut ? 1 : index);
                q[3] = aspi::sim::toBcd(rel / 4500);
                q[4] = aspi::sim::toBcd(rel / 75 % 60);
                q[5] = aspi::sim::toBcd(rel % 75);
                uint8_t m, s, f;
                aspi::sim::lbaToMsf(lba, m, s, f);
                q[7] = aspi::sim::toBcd(m);
                q[8] = aspi::sim::toBcd(s);
                q[9] = aspi::sim::toBcd(f);
            }
            aspi::sim::finishQ(q);
            aspi::sim::putQ(block.data() + 2352, q);
            aspi::sim::putP(block.data() + 2352, lba < 0);
            if (!image->write(lba, 1, block.data()))
                throw std::runtime_error("cannot write block");
        }
        return path;
    }
};

} // namespace chain_test
