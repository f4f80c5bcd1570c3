/*
 * Serves reads from a table of track boundaries instead of a drive: FakeDisc turns a block address
 * into a track, an index and a Q record, and FakeDiscDriver hands these out through the overrides
 * the base calls. Audio and data blocks are filled with a value derived from their own address, so
 * a test can tell from the image which block landed where. The two block-reading overrides log the
 * requested range before they can fail, so the request pattern can be checked with failed requests
 * included.
 */
#pragma once
// A driver over a described disc, for the read side of the driver base: it answers the
// questions the base asks of a concrete driver (track and index at a block, the Q
// sub-channel of blocks, data blocks) from the description and counts what it was asked.
#include "engine/disc/Toc.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/encode/SubChannel.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace read_test
{

// Needs pregapStart <= start <= every entry of indexes; a mark below start would make position()
// count an index inside the pre-gap.
struct FakeTrack {
    int control = 0; // 0x4 data
    long pregapStart = 0; // first block of index 0 (== start without a pre-gap)
    long start = 0; // first block of index 1
    std::vector<long> indexes; // first blocks of index 2, 3, ...
    TrackData::Mode mode = TrackData::MODE1; // of a data track
};

struct FakeDisc {
    std::vector<FakeTrack> tracks; // numbered from 1
    long leadOut = 0;
    // A block listed both here and in isrcAt gives the catalog record, because q() looks here
    // first.
    std::map<long, std::string> catalogAt; // blocks whose Q is mode 2 with this catalog
    std::map<long, std::string> isrcAt; // blocks whose Q is mode 3 with this ISRC
    std::set<long> badCrc; // blocks whose Q fails its CRC
    std::set<long> unreadable; // data blocks that give an L-EC error
    long readableEnd = LONG_MAX; // data reads stop short here

    // Track number (1-based) and index at a block; 0/0 outside the tracks.
    void position(long lba, int& track, int& index) const
    {
        track = 0;
        index = 0;
        for (size_t i = 0; i < tracks.size(); ++i) {
            // A track ends where the next one's pre-gap begins, so gap blocks belong to the
            // following track. With a pre-gap at 2000, index 1 at 2150 and index 2 at 2400, block
            // 2100 gives index 0, block 2200 index 1 and block 2450 index 2.
            const long end = i + 1 < tracks.size() ? tracks[i + 1].pregapStart : leadOut;
            const FakeTrack& t = tracks[i];
            if (lba < t.pregapStart || lba >= end)
                continue;
            track = int(i + 1);
            index = lba < t.start ? 0 : 1;
            for (long mark : t.indexes)
                if (lba >= mark)
                    ++index;
        }
    }

    // The P-Q record of a block.
    PQSubChannel16 q(long lba) const
    {
        PQSubChannel16 r;
        // Catalog and ISRC records take the place of the position record, so a scan learns no
        // track or index from such a block.
        if (auto c = catalogAt.find(lba); c != catalogAt.end()) {
            r.setAdr(2);
            r.setCatalog(c->second.c_str());
        } else if (auto s = isrcAt.find(lba); s != isrcAt.end()) {
            r.setAdr(3);
            r.setIsrc(s->second.c_str());
        } else {
            int track = 0, index = 0;
            position(lba, track, index);
            r.setAdr(1);
            // The control nibble goes into the upper half of the byte: 0x4 becomes 0x40.
            if (track > 0)
                r.setControl(tracks[size_t(track - 1)].control << 4);
            r.setTrackNumber(track);
            r.setIndexNumber(index);
            const FakeTrack* t = track > 0 ? &tracks[size_t(track - 1)] : nullptr;
            // Relative time counts down through the pre-gap and up from index 1: with index 1 at
            // 2150, block 2000 gives 150, block 2149 gives 1 and block 2150 gives 0.
            const long rel = !t ? 0 : index == 0 ? t->start - lba : lba - t->start;
            const MsfTime relative { int32_t(rel) };
            // Absolute disc time runs 150 blocks (two seconds) ahead of the block address, so
            // block 0 is 00:02:00.
            const MsfTime absolute { int32_t(lba + 150) };
            r.setMinute(relative.minute());
            r.setSecond(relative.second());
            r.setFrame(relative.frame());
            r.setAbsMinute(absolute.minute());
            r.setAbsSecond(absolute.second());
            r.setAbsFrame(absolute.frame());
        }
        r.computeCrc();
        // The damage has to come after computeCrc(): flipping bits in the last of the 12 Q bytes,
        // part of the CRC, leaves the position fields intact while the check fails.
        if (badCrc.count(lba)) {
            uint8_t bytes[16];
            std::memcpy(bytes, r.data(), 16);
            bytes[11] ^= 0x5A;
            auto broken = r.makeFromData(bytes);
            return *static_cast<PQSubChannel16*>(broken.get());
        }
        return r;
    }
};

// What every audio sample of a block holds: the block address, so the image shows where
// each block came from (4 bytes, most significant first).
inline void fillAudioBlock(unsigned char* block, long lba)
{
    // 588 samples of 4 bytes fill the 2352-byte block. Block 2150 is stored as 00 00 08 66 in
    // every sample.
    for (int s = 0; s < 588; ++s) {
        block[4 * s] = uint8_t(lba >> 24);
        block[4 * s + 1] = uint8_t(lba >> 16);
        block[4 * s + 2] = uint8_t(lba >> 8);
        block[4 * s + 3] = uint8_t(lba);
    }
}

class FakeDiscDriver : public CdrDriverCommon
{
public:
    explicit FakeDiscDriver(FakeDisc disc, int options = 0)
        : CdrDriverCommon(nullptr, options)
        , disc_(std::move(disc))
    {
        driverName_ = "Fake disc";
        readBigEndianSamples_ = 1;
    }

    // READ TOC format 0 of the described tracks; everything else fails.
    int sendCmd(const unsigned char* cdb, int, const unsigned char*, int, unsigned char* in, int inLength,
        int) override
    {
        // The low four bits of byte 2 select the READ TOC format.
        if (cdb[0] != 0x43 || (cdb[2] & 0x0F) != 0)
            return 2;
        std::vector<uint8_t> answer(4, 0);
        auto add = [&](int track, int control, long start) {
            const uint8_t e[8] = { 0, uint8_t(0x10 | control), uint8_t(track), 0, uint8_t(start >> 24),
                uint8_t(start >> 16), uint8_t(start >> 8), uint8_t(start) };
            answer.insert(answer.end(), e, e + 8);
        };
        for (size_t i = 0; i < disc_.tracks.size(); ++i)
            add(int(i + 1), disc_.tracks[i].control, disc_.tracks[i].start);
        // The lead-out entry borrows the control of the last track, so the disc must have at least
        // one track when this command is sent.
        add(0xAA, disc_.tracks.back().control, disc_.leadOut);
        // The length field does not count its own two bytes: three tracks and the lead-out make 4
        // + 4 * 8 = 36 bytes, and the field says 34.
        answer[0] = uint8_t((answer.size() - 2) >> 8);
        answer[1] = uint8_t(answer.size() - 2);
        answer[2] = 1;
        answer[3] = uint8_t(disc_.tracks.size());
        // A longer buffer is zeroed past the answer, and a shorter one gets a truncated answer
        // whose length field still gives the full size.
        std::fill(in, in + inLength, 0);
        std::copy_n(answer.begin(), std::min<size_t>(answer.size(), size_t(inLength)), in);
        return 0;
    }

    TrackData::Mode getTrackMode(int trackNr, long) override
    {
        // at() throws for track 0 or a number past the last track instead of reading outside the
        // vector.
        const FakeTrack& t = disc_.tracks.at(size_t(trackNr - 1));
        return (t.control & 0x4) ? t.mode : TrackData::MODE0;
    }

    unsigned long getReadCapabilities(const CdTocEntry*, int) override { return capabilities; }

    int analyzeTrack(TrackData::Mode mode, int trackNr, long start, long end, MsfTime* positions, int* count,
        long* pregap, char* isrc, unsigned char* ctl) override
    {
        return analyzeTrackScan(mode, trackNr, start, end, positions, count, pregap, isrc, ctl);
    }

    // Returns 1 only if the scan succeeds, finds a non-empty catalog and the toc accepts it. The
    // buffer holds 13 digits and a terminator.
    int readCatalog(Toc* toc, long start, long end) override
    {
        char catalog[14] = {};
        return readCatalogScan(catalog, start, end) == 0 && catalog[0] && toc->setCatalog(catalog) == 0 ? 1
                                                                                                        : 0;
    }

    // Reports success with an empty ISRC, so an ISRC in a test's toc has to come from the Q
    // records.
    int readIsrc(int, char* isrc) override
    {
        isrc[0] = 0;
        return 0;
    }

    // Succeeds outside the tracks too, with track, index and control all 0. The control is the
    // plain nibble here, not shifted as in q().
    int getTrackIndex(long lba, int* trackNr, int* indexNr, unsigned char* ctl) override
    {
        ++trackIndexCalls;
        disc_.position(lba, *trackNr, *indexNr);
        if (ctl)
            *ctl = *trackNr > 0 ? uint8_t(disc_.tracks[size_t(*trackNr - 1)].control) : 0;
        return 0;
    }

    int readSubChannels(
        TrackData::SubChannelMode, long lba, long count, SubChannel*** records, unsigned char* audio) override
    {
        subChannelReads.push_back({ lba, count });
        // More blocks than there are record slots are refused, since each block fills one slot.
        if (count > scanRecordCount_ || failSubChannels)
            return 1;
        for (long i = 0; i < count; ++i) {
            // The slots own their records, so the old one is freed before it is replaced; pointers
            // from an earlier call are invalid after this.
            delete scanRecords_[size_t(i)];
            scanRecords_[size_t(i)] = new PQSubChannel16(disc_.q(lba + i));
            if (audio)
                fillAudioBlock(audio + i * 2352, lba + i);
        }
        *records = withRecords ? scanRecords_.data() : nullptr;
        return 0;
    }

    long readTrackData(
        TrackData::Mode mode, TrackData::SubChannelMode, long lba, long count, unsigned char* buffer) override
    {
        dataReads.push_back({ lba, count });
        // One unreadable block fails the whole request and nothing is filled in, so the caller has
        // to narrow the range to find the block.
        for (long i = 0; i < count; ++i)
            if (disc_.unreadable.count(lba + i))
                return -2;
        // A request across readableEnd returns the blocks before it, and one that starts past it
        // returns 0 rather than a negative count.
        const long got = std::max(0L, std::min(count, disc_.readableEnd - lba));
        const int size = mode == TrackData::MODE1_RAW || mode == TrackData::MODE2_RAW ? 2352
            : mode == TrackData::MODE1                                                ? 2048
                                                                                      : 2336;
        // Each byte is the low byte of the block address: block 1000 is filled with 0xE8.
        for (long i = 0; i < got; ++i)
            std::memset(buffer + i * size, int((lba + i) & 0xFF), size_t(size));
        return got;
    }

    int readAudioRange(ReadProgressRange* range, int fd, long start, long end, int first, int last,
        TrackReadInfo* infos) override
    {
        return readAudioRangeStream(range, fd, start, end, first, last, infos);
    }

    // Lets a test set up the audio state and then call audioRead() itself, without going through a
    // whole range read.
    void beginAudioRange(
        ReadProgressRange* range, long start, long end, int first, int last, TrackReadInfo* infos)
    {
        resetAudioReadState(range, start, end, first, last, infos);
    }
    long maxTransfer() const { return maxTransferLength_; }
    int scanRecordCount() const { return scanRecordCount_; }
    // Sets the base's stored value directly; the capabilities field below is what
    // getReadCapabilities() answers.
    void setReadCapabilities(unsigned long caps) { readCapabilities_ = caps; }
    FakeDisc& disc() { return disc_; }

    struct Read {
        long lba;
        long count;
    };
    std::vector<Read> subChannelReads;
    std::vector<Read> dataReads;
    int trackIndexCalls = 0;
    // When false, readSubChannels() succeeds and fills the audio but hands back a null record
    // list.
    bool withRecords = true;
    bool failSubChannels = false;
    unsigned long capabilities = RC_AUDIO_PQ_BCD;

private:
    FakeDisc disc_;
};

} // namespace read_test
