// GenericMMC's read side against scripted drive answers: the sub-channel format vote, the
// capability probes, READ CD for sub-channels and data, the raw toc and the sector mode.
#include "engine/drivers/GenericMMC.h"
#include "engine/drivers/ScsiBytes.h"
#include "engine/encode/SubChannel.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing_support::LogCapture;

namespace
{

using Bytes = std::vector<uint8_t>;

// A GenericMMC whose commands are answered by a function of the command block.
class ScriptedMMC : public GenericMMC
{
public:
    // The base class gets a null device, so commands must end in the sendCmd override below rather
    // than go on to a transport.
    explicit ScriptedMMC(int options = 0)
        : GenericMMC(nullptr, options)
    {
    }

    // Fills `in` (already zeroed) and returns sendCmd's result.
    std::function<int(const unsigned char* cdb, unsigned char* in, int length)> answer;

    // The command block is copied into a vector because the driver's pointer need only be valid
    // during the call, while the tests read the bytes afterwards.
    struct Sent {
        Bytes cdb;
        int inLength;
        int reportErrors;
    };
    std::vector<Sent> sent;

    // Records the command before answering it, so failed commands are counted too. With no
    // `answer` set it returns 1, which the driver takes as a failure; in these tests 0 is success
    // and both 1 and 2 are errors.
    int sendCmd(const unsigned char* cdb, int cdbLength, const unsigned char*, int, unsigned char* in,
        int inLength, int reportErrors) override
    {
        sent.push_back({ Bytes(cdb, cdb + cdbLength), inLength, reportErrors });
        // Clearing the buffer makes an answer that writes nothing look like a block of zeros. The
        // capability and track mode tests depend on this.
        if (in && inLength > 0)
            std::memset(in, 0, size_t(inLength));
        return answer ? answer(cdb, in, inLength) : 1;
    }

    std::vector<Sent> commands(int opcode) const
    {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.cdb[0] == opcode)
                out.push_back(s);
        return out;
    }

    // Writes the driver's capability field directly, so a test can choose the read method without
    // running the probes first.
    void setCapabilities(unsigned long caps) { readCapabilities_ = caps; }
};

long cdbLba(const unsigned char* cdb)
{
    return getBigEndian32(cdb + 2);
}

// The READ CD transfer length is 24 bits wide, high byte first in bytes 6 to 8, unlike the 32-bit
// address in bytes 2 to 5.
long cdbCount(const unsigned char* cdb)
{
    return long(cdb[6]) << 16 | long(cdb[7]) << 8 | cdb[8];
}

// Bytes per block for the sub-channel selection in byte 10 of READ CD: 2352 of main data, plus 16
// for formatted Q (selection 2) or 96 for the full sub-channel (1 and 4).
int blockBytes(int selection)
{
    return selection == 2 ? 2368 : selection == 0 ? 2352 : 2448;
}

// Formatted Q of a block of track 1 starting at block 0, with BCD or binary numbers.
void formattedQ(unsigned char* q, long lba, bool asBcd)
{
    auto num = [asBcd](int v) { return uint8_t(asBcd ? SubChannel::bcd(v) : v); };
    const MsfTime rel { int32_t(lba) };
    // Absolute time runs 150 frames ahead of the block address, so block 0 is at 00:02:00. The
    // relative time equals the address because the track starts at block 0.
    const MsfTime abs { int32_t(lba + 150) };
    // Order is control/ADR, track, index, relative time, a zero byte, absolute time. Only ten
    // bytes are written, so the CRC bytes behind them stay zero.
    const uint8_t bytes[10] = { 0x01, num(1), num(1), num(rel.minute()), num(rel.second()), num(rel.frame()),
        0, num(abs.minute()), num(abs.second()), num(abs.frame()) };
    std::memcpy(q, bytes, 10);
}

// Answers READ CD with formatted Q of one kind (selection 2) and fails other selections.
std::function<int(const unsigned char*, unsigned char*, int)> qDrive(bool asBcd)
{
    return [asBcd](const unsigned char* cdb, unsigned char* in, int) {
        if (cdb[0] != 0xBE || cdb[10] != 2)
            return 2;
        for (long i = 0; i < cdbCount(cdb); ++i)
            formattedQ(in + i * 2368 + 2352, cdbLba(cdb) + i, asBcd);
        return 0;
    };
}

} // namespace

// Runs the probe directly for its vote (1 BCD, 2 binary, 3 undecided, 0 unreadable) and then
// through getReadCapabilities, where the same answers must turn into a capability bit and a log
// line.
TEST(GenericMMCReadCapabilities, TheVoteOfTheQTimes)
{
    struct Case {
        const char* what;
        bool asBcd;
        long length; // blocks of the audio track
        bool readable;
        int vote;
        unsigned long caps;
        const char* line;
    };
    // With 4000 blocks the formats part at block 10, whose frame is 0x10 in BCD and 0x0A in
    // binary. With 5 blocks the times stay within 00:00:04 and 00:02:04, where both encodings give
    // the same bytes, so no bit is set.
    const Case cases[] = {
        { "BCD times", true, 4000, true, 1, RC_AUDIO_PQ_BCD, "is supported, data format is BCD." },
        { "binary times", false, 4000, true, 2, RC_AUDIO_PQ_HEX, "is supported, data format is HEX." },
        { "binary times below 10 read the same as BCD", false, 5, true, 3, 0,
            "seems to be supported but cannot determine data format." },
        { "nothing readable", true, 4000, false, 0, 0,
            "PQ sub-channel reading (audio track) is not supported." },
    };
    for (const Case& c : cases) {
        ScriptedMMC d;
        auto drive = qDrive(c.asBcd);
        d.answer = [&](const unsigned char* cdb, unsigned char* in, int length) {
            return c.readable ? drive(cdb, in, length) : 2;
        };
        EXPECT_EQ(d.probeSubChannelRead(0, c.length, 1), c.vote) << c.what;
        // One command per block and at most 300 blocks: 4000 gives 300 commands, 5 gives 5. The
        // unreadable case also makes 300, so a failed read does not end the probe early.
        EXPECT_EQ(d.commands(0xBE).size(), size_t(std::min(c.length, 300L))) << c.what;
        for (const auto& s : d.sent) {
            EXPECT_EQ(cdbCount(s.cdb.data()), 1);
            EXPECT_EQ(s.reportErrors, 0);
        }

        d.sent.clear();
        // The 0xAA lead-out entry gives the end of the last track. It is not included in the track
        // count passed to getReadCapabilities.
        const CdTocEntry toc[] = { { 1, 0, 0x10 }, { 0xAA, c.length, 0x10 } };
        LogCapture log;
        EXPECT_EQ(d.getReadCapabilities(toc, 1), c.caps) << c.what;
        EXPECT_TRUE(log.contains(c.line, logDEBUG)) << c.what << "\n" << log.dump();
    }
}

TEST(GenericMMCReadCapabilities, OptionsDecideWhichProbesRun)
{
    // A data track (blocks 0-999) and an audio track (1000-1999); every READ CD succeeds.
    const CdTocEntry toc[] = { { 1, 0, 0x14 }, { 2, 1000, 0x10 }, { 0xAA, 2000, 0x10 } };
    struct Case {
        const char* what;
        int options;
        unsigned long start; // bits set by the options alone
        std::vector<std::pair<long, int>> probes; // first probed block and selection, in order
    };
    // The options drop the Q and raw probes of the audio track, while the data track loses at most
    // its Q probe. Selection 4 is probed on both tracks whatever the options.
    const Case cases[] = {
        { "no options", 0, 0, { { 0, 2 }, { 0, 1 }, { 0, 4 }, { 1000, 2 }, { 1000, 1 }, { 1000, 4 } } },
        { "no sub-channels", OPT_MMC_NO_SUBCHAN, 0, { { 0, 2 }, { 0, 1 }, { 0, 4 }, { 1000, 4 } } },
        { "PQ in BCD", OPT_MMC_USE_PQ | OPT_MMC_PQ_BCD, RC_DATA_PQ_BCD | RC_AUDIO_PQ_BCD,
            { { 0, 1 }, { 0, 4 }, { 1000, 4 } } },
        { "PQ binary", OPT_MMC_USE_PQ, RC_DATA_PQ_HEX | RC_AUDIO_PQ_HEX,
            { { 0, 1 }, { 0, 4 }, { 1000, 4 } } },
        { "raw R-W", OPT_MMC_USE_RAW_RW, RC_DATA_PW_RAW, { { 0, 2 }, { 0, 1 }, { 0, 4 }, { 1000, 4 } } },
    };
    for (const Case& c : cases) {
        ScriptedMMC d(c.options);
        d.answer = [](const unsigned char* cdb, unsigned char*, int) { return cdb[0] == 0xBE ? 0 : 2; };
        const unsigned long caps = d.getReadCapabilities(toc, 2);
        std::vector<std::pair<long, int>> probes;
        // Collapses the single-block reads into one entry per run. The tracks meet at block 1000,
        // so dividing by 1000 tells them apart: { 0, 4 } followed by { 1000, 4 } stays two entries
        // although the selection is the same.
        for (const auto& s : d.commands(0xBE))
            if (probes.empty() || probes.back().second != s.cdb[10]
                || probes.back().first / 1000 != cdbLba(s.cdb.data()) / 1000)
                probes.push_back({ cdbLba(s.cdb.data()), s.cdb[10] });
        EXPECT_EQ(probes, c.probes) << c.what;
        // Every readable raw or cooked probe adds its bit; the Q probe of zeros votes neither way.
        EXPECT_EQ(caps & c.start, c.start) << c.what;
        EXPECT_TRUE(caps & RC_AUDIO_RW_COOKED) << c.what;
        EXPECT_TRUE(caps & RC_DATA_RW_COOKED) << c.what;
    }
}

TEST(GenericMMCReadSubChannels, SelectionByKindAndCapabilities)
{
    struct Case {
        TrackData::SubChannelMode kind;
        unsigned long caps;
        int selection;
        bool records;
        int audioBytes; // per block in the destination
    };
    // For SUBCHAN_NONE the capabilities choose: raw P-W is preferred to Q, and with neither bit
    // the audio is read alone and no records come back. The two R-W kinds fix the selection
    // themselves and leave their 96 bytes behind each block's audio.
    const Case cases[] = {
        { TrackData::SUBCHAN_NONE, RC_AUDIO_PQ_BCD, 2, true, 2352 },
        { TrackData::SUBCHAN_NONE, RC_AUDIO_PQ_HEX, 2, true, 2352 },
        { TrackData::SUBCHAN_NONE, RC_AUDIO_PW_RAW | RC_AUDIO_PQ_BCD, 1, true, 2352 },
        { TrackData::SUBCHAN_NONE, 0, 0, false, 2352 },
        { TrackData::SUBCHAN_RW, RC_AUDIO_PQ_BCD, 4, false, 2448 },
        { TrackData::SUBCHAN_RW_RAW, 0, 1, false, 2448 },
    };
    for (const Case& c : cases) {
        ScriptedMMC d;
        d.setCapabilities(c.caps);
        const bool hex = c.caps == RC_AUDIO_PQ_HEX;
        d.answer = [&](const unsigned char* cdb, unsigned char* in, int) {
            const int size = blockBytes(cdb[10]);
            for (long i = 0; i < cdbCount(cdb); ++i) {
                // Each block is filled with its position counted from 1, so one byte in the
                // destination tells which block it came from.
                std::memset(in + i * size, int(i + 1), 2352);
                if (cdb[10] == 2)
                    formattedQ(in + i * size + 2352, cdbLba(cdb) + i, !hex);
            }
            return 0;
        };
        std::vector<unsigned char> audio(size_t(10) * 2448, 0xEE);
        SubChannel** records = nullptr;
        ASSERT_EQ(d.readSubChannels(c.kind, 100, 10, &records, audio.data()), 0);
        ASSERT_EQ(d.sent.size(), 1u);
        EXPECT_EQ(d.sent[0].cdb[10], c.selection);
        EXPECT_EQ(d.sent[0].inLength, 10 * blockBytes(c.selection));
        EXPECT_EQ(records != nullptr, c.records);
        // Checks the destination stride. In the raw case with 2352-byte output, byte 7056 starts
        // block 4; had the 96 sub-channel bytes stayed in, it would still lie in block 3 (bytes
        // 4896 to 7343) and read 3.
        EXPECT_EQ(audio[size_t(3 * c.audioBytes)], 4); // block 4 of the transfer starts here
        if (c.selection == 2) {
            // Binary Q arrives as BCD in the record, whose CRC is not checked.
            EXPECT_EQ(records[5]->trackNumber(), 1);
            // Block 105 is absolute frame 255, which is 3 * 75 + 30. The drive sends the frame as
            // 0x30 in BCD or 0x1E in binary, and both must read as 30 here.
            EXPECT_EQ(records[5]->absFrame(), 30); // block 105 is 00:03:30
            EXPECT_EQ(records[5]->absSecond(), 3);
            EXPECT_TRUE(records[5]->checkCrc());
            EXPECT_TRUE(records[5]->checkConsistency());
        }
    }
}

// A failing read is sent six times before the call returns 1. Asking for more blocks than there
// are scan records is refused before a command is sent: 26 blocks pass, 27 do not.
TEST(GenericMMCReadSubChannels, RetriesAndTheLimitOfTheScanRecords)
{
    ScriptedMMC d;
    d.setCapabilities(RC_AUDIO_PW_RAW);
    d.answer = [](const unsigned char*, unsigned char*, int) { return 2; };
    SubChannel** records = nullptr;
    EXPECT_EQ(d.readSubChannels(TrackData::SUBCHAN_NONE, 0, 26, &records, nullptr), 1);
    ASSERT_EQ(d.sent.size(), 6u);
    // The first five attempts are silent and only the last lets the error be reported, so a read
    // that recovers on a retry leaves no error message.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(d.sent[i].reportErrors, i == 5 ? 1 : 0);

    d.sent.clear();
    LogCapture log;
    EXPECT_EQ(d.readSubChannels(TrackData::SUBCHAN_NONE, 0, 27, &records, nullptr), 1);
    EXPECT_TRUE(d.sent.empty());
    EXPECT_TRUE(log.contains("Cannot read the sub-channels of 27 blocks at once.", logIntErr));
}

TEST(GenericMMCReadTrackData, BlocksCutByModeWithSubChannels)
{
    struct Case {
        TrackData::Mode mode;
        TrackData::SubChannelMode kind;
        int offset;
        int length;
    };
    // Offsets follow the sector layout: 12 sync and 4 header bytes make 16, and the 8-byte
    // sub-header makes 24. MODE2_FORM_MIX keeps the sub-header, hence 2352 - 16 = 2336 bytes.
    const Case cases[] = {
        { TrackData::MODE1, TrackData::SUBCHAN_NONE, 16, 2048 },
        { TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE, 24, 2048 },
        { TrackData::MODE2_FORM2, TrackData::SUBCHAN_RW_RAW, 24, 2324 },
        { TrackData::MODE2_FORM_MIX, TrackData::SUBCHAN_RW, 16, 2336 },
        { TrackData::MODE1_RAW, TrackData::SUBCHAN_NONE, 0, 2352 },
    };
    for (const Case& c : cases) {
        ScriptedMMC d;
        // Main data byte k of block i is k * 7 + i. As 7 is odd, the pattern repeats only after
        // 256 bytes, so a cut that is off by less than that shows. Sub-channel bytes are 0xC0 + i.
        d.answer = [](const unsigned char* cdb, unsigned char* in, int) {
            const int size = blockBytes(cdb[10]);
            for (long i = 0; i < cdbCount(cdb); ++i)
                for (int k = 0; k < size; ++k)
                    in[i * size + k] = uint8_t(k < 2352 ? (k * 7 + i) & 0xFF : 0xC0 + i);
            return 0;
        };
        const int sub = c.kind == TrackData::SUBCHAN_NONE ? 0 : 96;
        std::vector<unsigned char> out(size_t(3) * (c.length + sub));
        ASSERT_EQ(d.readTrackData(c.mode, c.kind, 50, 3, out.data()), 3) << c.mode;
        // The same main channel selection is sent for every mode in the table, so the driver
        // itself cuts the user data out of full 2352-byte blocks.
        EXPECT_EQ(d.sent[0].cdb[9], 0xF8);
        EXPECT_EQ(d.sent[0].cdb[10],
            c.kind == TrackData::SUBCHAN_RW           ? 4
                : c.kind == TrackData::SUBCHAN_RW_RAW ? 1
                                                      : 0);
        for (long i = 0; i < 3; ++i) {
            const unsigned char* block = out.data() + i * (c.length + sub);
            // For MODE1 and block 0 the first byte is 16 * 7 = 112 and the last is 2063 * 7 =
            // 14441, which is 105 in the low eight bits.
            EXPECT_EQ(block[0], uint8_t((c.offset * 7 + i) & 0xFF)) << c.mode;
            EXPECT_EQ(block[c.length - 1], uint8_t(((c.offset + c.length - 1) * 7 + i) & 0xFF)) << c.mode;
            if (sub) {
                // The sub-channel bytes must follow the cut user data directly, not at offset 2352
                // as in the drive's block.
                EXPECT_EQ(block[c.length], 0xC0 + i) << c.mode;
            }
        }
    }
    ScriptedMMC d;
    d.answer = [](const unsigned char*, unsigned char*, int) { return 0; };
    LogCapture log;
    unsigned char block[2352];
    // The drive answers with success here, so the result of 0 blocks comes from the mode: AUDIO is
    // not served by readTrackData. A failed command gives -2 instead, as the next check shows.
    EXPECT_EQ(d.readTrackData(TrackData::AUDIO, TrackData::SUBCHAN_NONE, 0, 1, block), 0);
    EXPECT_TRUE(log.contains("Illegal mode.", logWARN));
    d.answer = [](const unsigned char*, unsigned char*, int) { return 1; };
    EXPECT_EQ(d.readTrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, 7, 1, block), -2);
    EXPECT_TRUE(log.contains("Read error at LBA 7, len 1", logERR));
}

// The toc is fetched in two steps: a 4-byte header gives the length, then the full answer is read.
// The descriptor count must follow from the length requested, whatever the second header says.
TEST(GenericMMCReadRawToc, DescriptorsWithinTheAnswer)
{
    // Three descriptors: length 2 + 33. The second answer claims more than was asked for.
    Bytes answer = { 0, 35, 1, 1 };
    for (int i = 0; i < 3; ++i) {
        const uint8_t d[11]
            = { 1, 0x14, 0, uint8_t(0xA0 + i), 0, 0, 0, 0, uint8_t(i), uint8_t(2 + i), uint8_t(3 + i) };
        answer.insert(answer.end(), d, d + 11);
    }
    int calls = 0;
    ScriptedMMC d;
    d.answer = [&](const unsigned char* cdb, unsigned char* in, int length) {
        if (cdb[0] != 0x43 || cdb[2] != 2)
            return 2;
        Bytes a = answer;
        // Turns the length field 0x0023 into 0x4023, which is 16419. Counting descriptors from it
        // would run far beyond the 37 bytes transferred.
        if (++calls == 2)
            a[0] = 0x40; // "16419 bytes"
        // Copies no more than was asked for: 4 bytes for the header request, 37 for the second.
        std::memcpy(in, a.data(), std::min<size_t>(a.size(), size_t(length)));
        return 0;
    };
    LogCapture log;
    int count = 0;
    // The caller owns the returned array and must release it with delete[], which this pointer
    // type does.
    std::unique_ptr<CdRawTocEntry[]> raw(d.getRawToc(2, &count));
    ASSERT_TRUE(raw);
    // 37 bytes less the 4-byte header leave 33, or three descriptors of 11 bytes.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(d.sent[0].cdb[6], 2);
    EXPECT_EQ(d.sent[0].inLength, 4);
    EXPECT_EQ(d.sent[1].inLength, 37);
    EXPECT_TRUE(log.contains("Raw toc data len: 37", logDEBUG));
    EXPECT_EQ(raw[2].session, 1);
    EXPECT_EQ(raw[2].adrCtl, 0x14);
    EXPECT_EQ(raw[2].point, 0xA2);
    // The position is taken from descriptor bytes 8 to 10, which for i = 2 hold 2, 4 and 5; the
    // bytes before them are zero and would show a wrong offset.
    EXPECT_EQ(raw[2].pmin, 2);
    EXPECT_EQ(raw[2].psec, 4);
    EXPECT_EQ(raw[2].pframe, 5);
}

TEST(GenericMMCReadTrackMode, SyncHeaderAndSubHeader)
{
    struct Case {
        bool sync;
        uint8_t mode;
        TrackData::Mode expected;
        bool message;
    };
    // MODE0 is the result both for a block without sync and for an unknown mode byte; only the log
    // message tells them apart. In the first row the mode value is never written to the block.
    const Case cases[] = {
        { false, 1, TrackData::MODE0, false }, // audio: no sync pattern
        { true, 1, TrackData::MODE1, false },
        { true, 2, TrackData::MODE2_FORM1, false },
        { true, 7, TrackData::MODE0, true },
    };
    for (const Case& c : cases) {
        ScriptedMMC d;
        d.answer = [&](const unsigned char* cdb, unsigned char* in, int) {
            if (cdb[0] != 0xBE)
                return 2;
            if (c.sync) {
                // The sync pattern is ten 0xFF bytes between two zeros; bytes 0 and 11 are already
                // zero from sendCmd.
                std::memset(in + 1, 0xFF, 10);
                in[15] = c.mode;
                // Both copies of the sub-header's submode byte are set alike, with the form 2 bit
                // (0x20) clear, so the mode 2 row yields MODE2_FORM1.
                in[18] = in[22] = 0x08;
            }
            return 0;
        };
        LogCapture log;
        EXPECT_EQ(d.getTrackMode(2, 4000), c.expected);
        EXPECT_EQ(log.contains("Found illegal mode in sector 4000."), c.message);
        EXPECT_EQ(cdbLba(d.sent[0].cdb.data()), 4000);
        EXPECT_EQ(d.sent[0].reportErrors, 1);
    }
}
