/*
 * Checks what the shared driver code sends and logs, without a drive behind it. A test queues
 * results in a ScriptedDriver's `answers`, calls a driver method, then compares the command
 * blocks, outgoing bytes and error flags recorded in `sent`. A command with no queued answer
 * counts as a success, so tests queue answers just for the commands that must fail or return data.
 * Answers are used up in order, one per command, so they have to be queued before the call. A
 * LogCapture is set up ahead of the calls whose messages matter and cleared where one test checks
 * several phases.
 */
#include "engine/disc/Toc.h"
#include "engine/disc/Track.h"
#include "engine/drivers/tests/ScriptedDriver.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>
#include <string>

using drivers_test::Answer;
using drivers_test::Bytes;
using drivers_test::ScriptedDriver;
using testing_support::LogCapture;

namespace
{

// Takes ints so that computed values such as `int(at & 0xFF)` can sit in the list; a braced
// `Bytes` would reject them as narrowing. A value above 255 keeps its low byte. Expected parameter
// lists are built with it as well as command blocks.
Bytes cdbOf(std::initializer_list<int> bytes)
{
    Bytes b;
    for (int v : bytes)
        b.push_back(static_cast<unsigned char>(v));
    return b;
}

// Callers often pass 2 rather than the default 1: the driver methods are expected to return 1 for
// it, which shows that they turn a command's result into their own and don't pass it through.
Answer fails(int result = 1)
{
    return { result, {} };
}

Answer data(Bytes bytes)
{
    return { 0, std::move(bytes) };
}

// The caller owns the toc, and the loops over the cases delete it at their end. The tracks have a
// mode and a sub-channel mode but no pieces, so this suits checks that look at track kinds and not
// at lengths.
Toc* makeToc(
    Toc::Type type, std::initializer_list<std::pair<TrackData::Mode, TrackData::SubChannelMode>> tracks)
{
    Toc* toc = new Toc;
    toc->setDiscType(type);
    for (const auto& [mode, kind] : tracks) {
        Track t(mode, kind);
        toc->appendTrack(&t);
    }
    return toc;
}

} // namespace

TEST(DriverBase, BlockSizeByEncodingModeModeAndSubChannel)
{
    using M = TrackData::Mode;
    using K = TrackData::SubChannelMode;
    // Sub-channel data adds 96 bytes to the mode's own size: 2048 becomes 2144, 2336 becomes 2432
    // and 2352 becomes 2448. With encoding mode 0 the listed data modes all count as 2352-byte raw
    // sectors. Where no size is defined (Mode 0 in encoding mode 1, or encoding mode 2) the main
    // part is 0, but the 96 are still added, so a result above 0 doesn't prove that the
    // combination is valid.
    struct Case {
        int encoding;
        M mode;
        K kind;
        int bytes;
        bool internalError;
    };
    const Case cases[] = {
        { 1, M::MODE2_FORM1, K::SUBCHAN_NONE, 2336, false },
        { 0, M::MODE2_FORM1, K::SUBCHAN_NONE, 2352, false },
        { 1, M::MODE2_FORM1, K::SUBCHAN_RW, 2432, false },
        { 0, M::MODE2_FORM1, K::SUBCHAN_RW, 2448, false },
        { 0, M::MODE0, K::SUBCHAN_RW_RAW, 2448, false },
        { 1, M::AUDIO, K::SUBCHAN_NONE, 2352, false },
        { 1, M::AUDIO, K::SUBCHAN_RW_RAW, 2448, false },
        { 1, M::MODE1, K::SUBCHAN_NONE, 2048, false },
        { 1, M::MODE1_RAW, K::SUBCHAN_RW, 2144, false },
        { 1, M::MODE2, K::SUBCHAN_NONE, 2336, false },
        { 1, M::MODE2_FORM2, K::SUBCHAN_NONE, 2336, false },
        { 1, M::MODE2_FORM_MIX, K::SUBCHAN_NONE, 2336, false },
        { 1, M::MODE2_RAW, K::SUBCHAN_RW, 2432, false },
        { 1, M::MODE0, K::SUBCHAN_NONE, 0, true },
        { 1, M::MODE0, K::SUBCHAN_RW, 96, true },
        { 2, M::AUDIO, K::SUBCHAN_RW, 96, true },
    };
    for (const Case& c : cases) {
        ScriptedDriver d;
        d.setEncodingMode(c.encoding);
        LogCapture log;
        EXPECT_EQ(d.blockSize(c.mode, c.kind), c.bytes) << c.encoding << " " << c.mode << " " << c.kind;
        // Compares two booleans, so a case fails both when an expected internal error is absent
        // and when an unexpected one comes first in the log.
        EXPECT_EQ(!log.lines.empty() && log.lines[0].level == logIntErr, c.internalError)
            << c.encoding << " " << c.mode << "\n"
            << log.dump();
    }
}

TEST(DriverBase, SimpleCommandBlocksAndTheirFailures)
{
    // The table runs twice, once with success and once with failure, so a new command needs one
    // row. `run` is a plain function pointer: its lambdas can't capture anything and must get all
    // they need from the driver passed in.
    struct Case {
        const char* what;
        int (*run)(ScriptedDriver&);
        Bytes cdb;
        // Flag sent along with the command, separate from the method's own message: flush sends 0
        // and still logs "Cannot flush cache.", while the quiet rezero and quiet capacity send 0
        // and log nothing.
        int reportErrors;
        const char* failureLine; // null: none
    };
    const Case cases[] = {
        { "start", [](ScriptedDriver& d) { return d.startStopUnit(1); }, cdbOf({ 0x1B, 0, 0, 0, 1, 0 }), 1,
            "Cannot start/stop unit." },
        { "stop", [](ScriptedDriver& d) { return d.startStopUnit(0); }, cdbOf({ 0x1B, 0, 0, 0, 0, 0 }), 1,
            "Cannot start/stop unit." },
        { "lock", [](ScriptedDriver& d) { return d.preventMediumRemoval(1); }, cdbOf({ 0x1E, 0, 0, 0, 1, 0 }),
            1, "Cannot prevent/allow medium removal." },
        { "unlock", [](ScriptedDriver& d) { return d.preventMediumRemoval(0); },
            cdbOf({ 0x1E, 0, 0, 0, 0, 0 }), 1, "Cannot prevent/allow medium removal." },
        { "rezero", [](ScriptedDriver& d) { return d.rezeroUnit(1); }, cdbOf({ 0x01, 0, 0, 0, 0, 0 }), 1,
            "Cannot rezero unit." },
        { "quiet rezero", [](ScriptedDriver& d) { return d.rezeroUnit(0); }, cdbOf({ 0x01, 0, 0, 0, 0, 0 }),
            0, nullptr },
        { "flush", [](ScriptedDriver& d) { return d.flushCache(); },
            cdbOf({ 0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), 0, "Cannot flush cache." },
        { "capacity", [](ScriptedDriver& d) { return d.readCapacity(nullptr, 1); },
            cdbOf({ 0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), 1, "Cannot read capacity." },
        { "quiet capacity", [](ScriptedDriver& d) { return d.readCapacity(nullptr, 0); },
            cdbOf({ 0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), 0, nullptr },
    };
    for (const Case& c : cases) {
        for (bool failing : { false, true }) {
            ScriptedDriver d;
            if (failing)
                d.answers.push_back(fails(2));
            LogCapture log;
            EXPECT_EQ(c.run(d), failing ? 1 : 0) << c.what;
            // Has to be an ASSERT, as the next lines index `sent[0]`. The count also shows that a
            // failed command isn't retried.
            ASSERT_EQ(d.sent.size(), 1u) << c.what;
            EXPECT_EQ(d.sent[0].cdb, c.cdb) << c.what;
            EXPECT_EQ(d.sent[0].reportErrors, c.reportErrors) << c.what;
            // A quiet variant that fails takes the other branch: it still returns 1, but the log
            // must stay empty.
            if (failing && c.failureLine)
                EXPECT_TRUE(log.contains(c.failureLine, logERR)) << c.what << "\n" << log.dump();
            else
                EXPECT_TRUE(log.lines.empty()) << c.what << "\n" << log.dump();
        }
    }
}

TEST(DriverBase, ReadCapacityGivesTheLastBlockAddress)
{
    ScriptedDriver d;
    // The first four bytes are the address, high byte first: 00 05 7E 3F gives 0x57E3F, or 359999.
    // It is handed on as the last block's address, not as a count, which would be one more. The
    // other four bytes are the block length, 0x800 = 2048.
    d.answers.push_back(data({ 0x00, 0x05, 0x7E, 0x3F, 0x00, 0x00, 0x08, 0x00 }));
    long last = 0;
    EXPECT_EQ(d.readCapacity(&last), 0);
    EXPECT_EQ(last, 0x57E3F);
    EXPECT_EQ(d.sent[0].dataInLength, 8);
}

TEST(DriverBase, SetBlockSizeSendsADescriptorOnlyForANewLength)
{
    ScriptedDriver d;
    EXPECT_EQ(d.setBlockSize(2340, 0x81), 0);
    ASSERT_EQ(d.sent.size(), 1u);
    EXPECT_EQ(d.sent[0].cdb, cdbOf({ 0x15, 0, 0, 0, 12, 0 }));
    // A four-byte header whose last byte announces an 8-byte descriptor, then the descriptor:
    // density code first, block length in its last three bytes. 2340 is 0x0924, hence 0x09, 0x24
    // at the end.
    EXPECT_EQ(d.sent[0].dataOut, cdbOf({ 0, 0, 0, 8, 0x81, 0, 0, 0, 0, 0, 0x09, 0x24 }));

    // The density differs from the first call (0 against 0x81) and still nothing goes out: the
    // length alone decides.
    EXPECT_EQ(d.setBlockSize(2340, 0), 0); // same length: nothing sent
    EXPECT_EQ(d.sent.size(), 1u);

    LogCapture log;
    d.answers.push_back(fails());
    EXPECT_EQ(d.setBlockSize(2048), 1);
    EXPECT_TRUE(log.contains("Cannot set block size.", logERR));
    // Had the failed call stored 2048, this one would return 0 without sending, and the drive
    // would stay at the old length. The third entry in `sent` proves the repeat.
    EXPECT_EQ(d.setBlockSize(2048), 0); // the failed length was not kept
    EXPECT_EQ(d.sent.size(), 3u);
    EXPECT_EQ(d.sent[2].dataOut, cdbOf({ 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x08, 0x00 }));
}

TEST(DriverBase, ModeSense10FindsThePageBehindTheBlockDescriptors)
{
    const Bytes page = { 0x2A, 0x06, 1, 2, 3, 4, 5, 6 };
    const Bytes descriptor = { 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17 };
    // Builds a MODE SENSE(10) answer. `dataLength` counts the bytes after its own two-byte field:
    // 6 for the rest of the header, then descriptors and page. With one descriptor and the 8-byte
    // page that is 6 + 8 + 8 = 22 for an answer of 24 bytes. It is passed separately from the
    // contents so that a case can make the lengths disagree with what is sent.
    auto answer = [&](int dataLength, int descriptorLength, const Bytes& descriptors, const Bytes& body) {
        Bytes a = { Bytes::value_type(dataLength >> 8), Bytes::value_type(dataLength), 0, 0, 0, 0,
            Bytes::value_type(descriptorLength >> 8), Bytes::value_type(descriptorLength) };
        a.insert(a.end(), descriptors.begin(), descriptors.end());
        a.insert(a.end(), body.begin(), body.end());
        return a;
    };
    struct Case {
        const char* what;
        Bytes answer;
        long bufferLength;
        int result;
        // May be shorter than the buffer; the comparison pads it with zeros up to `bufferLength`.
        Bytes page; // what lands in the buffer
        Bytes descriptor;
    };
    const Case cases[] = {
        { "with a block descriptor", answer(6 + 8 + 8, 8, descriptor, page), 16, 0, page, descriptor },
        { "without one", answer(6 + 8, 0, {}, page), 16, 0, page, Bytes(8, 0) },
        { "buffer shorter than the page", answer(6 + 8, 0, {}, page), 4, 0,
            Bytes(page.begin(), page.begin() + 4), Bytes(8, 0) },
        { "two descriptors",
            answer(
                6 + 16 + 8, 16,
                [&] {
                    Bytes b = descriptor;
                    // The second descriptor is all 0x99, so handing back the wrong one would show.
                    // The first is expected in `bd`, and the page has to be found 16 bytes behind
                    // the header, not 8.
                    b.resize(16, 0x99);
                    return b;
                }(),
                page),
            16, 0, page, descriptor },
        { "header only", answer(6, 0, {}, {}), 16, 1, Bytes(16, 0), Bytes(8, 0) },
        // The drive's descriptor length points past what it sent.
        { "descriptor length past the answer", answer(6 + 8, 0x200, {}, page), 16, 1, Bytes(16, 0),
            descriptor },
        // The page says 0x30 bytes follow, the drive sent 6.
        { "page cut short", answer(6 + 8, 0, {}, { 0x2A, 0x30, 1, 2, 3, 4, 5, 6 }), 64, 1, Bytes(64, 0),
            Bytes(8, 0) },
    };
    for (const Case& c : cases) {
        ScriptedDriver d;
        d.answers.push_back(data(c.answer));
        // Filled with 0xEE while zeros are expected behind the page, so the test notices if the
        // driver leaves the rest of the caller's buffer untouched. On failure the whole buffer
        // must be zero.
        Bytes buffer(size_t(c.bufferLength), 0xEE);
        unsigned char header[8], bd[8];
        std::fill(std::begin(bd), std::end(bd), 0xEE);
        LogCapture log;
        // The page code goes in as 0xEA and must reach the command as 0x2A: the upper two bits,
        // which have another meaning in that byte, are masked off (0xEA & 0x3F). The allocation
        // length is the buffer plus 108, so 16 asks for 124 bytes.
        EXPECT_EQ(d.getModePage(0xEA, buffer.data(), c.bufferLength, header, bd), c.result) << c.what;
        EXPECT_EQ(d.sent[0].cdb, cdbOf({ 0x5A, 0, 0x2A, 0, 0, 0, 0, 0, int(c.bufferLength + 108), 0 }))
            << c.what;
        EXPECT_EQ(d.sent[0].dataInLength, c.bufferLength + 108) << c.what;
        Bytes expected = c.page;
        expected.resize(size_t(c.bufferLength), 0);
        EXPECT_EQ(buffer, expected) << c.what;
        EXPECT_EQ(Bytes(header, header + 8), Bytes(c.answer.begin(), c.answer.begin() + 8)) << c.what;
        // Skips the descriptor check for a failed case that lists the shared `descriptor`, which
        // is the one whose descriptor length points past the answer. There `descriptor` serves as
        // a "don't check" mark and is not an expected result.
        if (c.descriptor != descriptor || c.result == 0) {
            EXPECT_EQ(Bytes(bd, bd + 8), c.descriptor) << c.what;
        }
        EXPECT_EQ(log.contains("No mode page data received.", logERR), c.result == 1) << c.what << log.dump();
    }

    ScriptedDriver failing;
    failing.answers.push_back(fails(2));
    LogCapture log;
    unsigned char buffer[4];
    // With the last argument 0 a failed command stays silent, and the header and descriptor
    // pointers may be null.
    EXPECT_EQ(failing.getModePage(0x05, buffer, 4, nullptr, nullptr, 0), 1);
    EXPECT_EQ(failing.sent[0].reportErrors, 0);
    EXPECT_TRUE(log.lines.empty()) << log.dump();
}

TEST(DriverBase, ModeSense6FindsThePageAndLimitsTheAllocation)
{
    const Bytes page = { 0x01, 0x02, 0xAB, 0xCD };
    struct Case {
        const char* what;
        Bytes answer;
        long bufferLength;
        // Low byte of the buffer length plus 104: 4 gives 108 and 8 gives 112. 152 gives 256,
        // whose low byte is 0, and that case expects failure although the queued answer holds a
        // page.
        int allocationByte;
        int result;
        Bytes page;
    };
    const Case cases[] = {
        { "with a block descriptor", { 3 + 8 + 4, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0x01, 0x02, 0xAB, 0xCD },
            4, 108, 0, page },
        { "without one", { 3 + 4, 0, 0, 0, 0x01, 0x02, 0xAB, 0xCD }, 8, 112, 0, page },
        { "no page", { 3, 0, 0, 0 }, 8, 112, 1, {} },
        { "descriptor length past the answer", { 3 + 4, 0, 0, 200, 0x01, 0x02, 0xAB, 0xCD }, 8, 112, 1, {} },
        { "allocation over 255", { 3 + 4, 0, 0, 0, 0x01, 0x02, 0xAB, 0xCD }, 152, 0, 1, {} },
    };
    for (const Case& c : cases) {
        ScriptedDriver d;
        d.answers.push_back(data(c.answer));
        Bytes buffer(size_t(c.bufferLength), 0xEE);
        unsigned char header[4], bd[8];
        LogCapture log;
        // As with the ten-byte command, the upper bits of the page code are dropped: 0x41 is sent
        // as 0x01.
        EXPECT_EQ(d.getModePage6(0x41, buffer.data(), c.bufferLength, header, bd), c.result) << c.what;
        EXPECT_EQ(d.sent[0].cdb, cdbOf({ 0x1A, 0, 0x01, 0, c.allocationByte, 0 })) << c.what;
        Bytes expected = c.page;
        expected.resize(size_t(c.bufferLength), 0);
        EXPECT_EQ(buffer, expected) << c.what;
        EXPECT_EQ(Bytes(header, header + 4), Bytes(c.answer.begin(), c.answer.begin() + 4)) << c.what;
        // The expected descriptor is worked out from the answer: if the header announces at least
        // 8 bytes, up to 8 that really follow the header, and zeros for the rest. For the
        // announced length of 200 just four bytes follow, so 01 02 AB CD and four zeros are
        // expected even though the call fails. With no descriptor announced it is all zeros.
        Bytes expectedDescriptor(8, 0);
        if (c.answer[3] >= 8)
            std::copy(c.answer.begin() + 4, c.answer.begin() + std::min<long>(12, long(c.answer.size())),
                expectedDescriptor.begin());
        EXPECT_EQ(Bytes(bd, bd + 8), expectedDescriptor) << c.what;
        EXPECT_EQ(log.contains("No mode page data received.", logERR), c.result == 1) << c.what << log.dump();
    }
}

TEST(DriverBase, ModeSelectSendsNoMoreOfAPageThanTheCallerHolds)
{
    // A drive answered a page longer than the buffer: page 5 with 0x7E bytes after the header.
    ScriptedDriver d;
    // Header of 8 bytes plus a page of 0x80: code, length byte and the 0x7E bytes that the length
    // byte counts. The data length in `answer[1]` leaves out its own two bytes, hence 6 + 0x80.
    Bytes answer(8 + 0x80, 0);
    answer[1] = 6 + 0x80;
    answer[8] = 0x05;
    answer[9] = 0x7E;
    d.answers.push_back(data(answer));
    unsigned char page[56];
    unsigned char header[8];
    LogCapture log;
    ASSERT_EQ(d.getModePage(5, page, sizeof page, header, nullptr), 0);
    // The copy is cut to 56 bytes, but its length byte still claims 126 more. A MODE SELECT that
    // trusted that byte would read 128 bytes from a 56-byte buffer, so both variants must compare
    // it with the size passed in and refuse before sending.
    EXPECT_EQ(page[1], 0x7E);
    EXPECT_EQ(d.setModePage(page, sizeof page, header, nullptr, 1), 1);
    EXPECT_EQ(d.setModePage6(page, sizeof page, header, nullptr, 1), 1);
    EXPECT_EQ(d.sent.size(), 1u); // only the MODE SENSE
    EXPECT_TRUE(log.contains("Mode page 0x05 of 128 bytes does not fit in 56 bytes.", logERR)) << log.dump();
    // One byte can't hold both the page code and the length byte, so the length must not be read.
    // The null page of size 0 is refused in the same way.
    EXPECT_EQ(d.setModePage(page, 1, nullptr, nullptr, 1), 1);
    EXPECT_EQ(d.setModePage(nullptr, 0, nullptr, nullptr, 1), 1);
    EXPECT_EQ(d.sent.size(), 1u);
}

TEST(DriverBase, ModeSelectParameterLists)
{
    // The length byte 4 makes the page 6 bytes long, although 7 are passed. 0xFF must not turn up
    // in any parameter list: the page's own length decides how much is sent, and the size passed
    // is just the upper limit.
    const unsigned char page[] = { 0x05, 0x04, 0xA1, 0xA2, 0xA3, 0xA4, 0xFF /* not part of the page */ };
    const unsigned char header[] = { 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7 };
    const unsigned char bd[] = { 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7 };

    ScriptedDriver d;
    EXPECT_EQ(d.setModePage(page, sizeof page, header, bd, 1), 0);
    EXPECT_EQ(d.setModePage(page, sizeof page, nullptr, nullptr, 0), 0);
    EXPECT_EQ(d.setModePage6(page, sizeof page, header, bd, 1), 0);
    EXPECT_EQ(d.setModePage6(page, sizeof page, nullptr, nullptr, 1), 0);
    // Queued after four calls that ran on an empty queue, so the failure hits the fifth one.
    d.answers.push_back(fails(2));
    EXPECT_EQ(d.setModePage(page, sizeof page, nullptr, nullptr, 1), 1);
    ASSERT_EQ(d.sent.size(), 5u);

    // Byte 8 is the length of the list: header 8, descriptor 8 and page 6 make 22, or 14 without
    // the descriptor. The six-byte command has a 4-byte header, which gives 18 and 10.
    EXPECT_EQ(d.sent[0].cdb, cdbOf({ 0x55, 0x10, 0, 0, 0, 0, 0, 0, 22, 0 }));
    // Of the caller's header just 0xE2 and 0xE3 survive. The data length in front is zeroed, as it
    // is reserved in a MODE SELECT, and the descriptor length is written anew as 8 rather than
    // taken from 0xE6, 0xE7. A null header gives zeros, a null descriptor a descriptor length of
    // 0.
    EXPECT_EQ(d.sent[0].dataOut,
        cdbOf({ 0, 0, 0xE2, 0xE3, 0, 0, 0, 8, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0x05, 0x04,
            0xA1, 0xA2, 0xA3, 0xA4 }));
    EXPECT_EQ(d.sent[0].reportErrors, 1);
    EXPECT_EQ(d.sent[1].cdb, cdbOf({ 0x55, 0x10, 0, 0, 0, 0, 0, 0, 14, 0 }));
    EXPECT_EQ(d.sent[1].dataOut, cdbOf({ 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x04, 0xA1, 0xA2, 0xA3, 0xA4 }));
    EXPECT_EQ(d.sent[1].reportErrors, 0);

    EXPECT_EQ(d.sent[2].cdb, cdbOf({ 0x15, 0x10, 0, 0, 18, 0 }));
    // The shorter header keeps 0xE1 and 0xE2; the data length in front becomes 0 and the
    // descriptor length at the end 8.
    EXPECT_EQ(d.sent[2].dataOut,
        cdbOf({ 0, 0xE1, 0xE2, 8, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0x05, 0x04, 0xA1, 0xA2,
            0xA3, 0xA4 }));
    EXPECT_EQ(d.sent[3].cdb, cdbOf({ 0x15, 0x10, 0, 0, 10, 0 }));
    EXPECT_EQ(d.sent[3].dataOut, cdbOf({ 0, 0, 0, 0, 0x05, 0x04, 0xA1, 0xA2, 0xA3, 0xA4 }));
}

TEST(DriverBase, WriteDataSendsChunksOfBlocksPerWrite)
{
    ScriptedDriver d;
    d.setEncodingMode(1);
    d.setBlocksPerWrite(26);
    // Each block is filled with its own number, so a chunk taken from the wrong offset differs
    // from the expected bytes.
    Bytes image(100 * 2048);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i / 2048);

    long lba = 0x12345;
    EXPECT_EQ(d.writeData(TrackData::MODE1, TrackData::SUBCHAN_NONE, lba, image.data(), 100), 0);
    EXPECT_EQ(lba, 0x12345 + 100);
    // 100 blocks at 26 per write: three full writes and a rest of 22.
    const long counts[] = { 26, 26, 26, 22 };
    ASSERT_EQ(d.sent.size(), 4u);
    long at = 0x12345;
    long offset = 0;
    for (int i = 0; i < 4; ++i) {
        // The address goes out high byte first. Its third byte can stay fixed at 0x01 because the
        // run ends at 0x123A9 and doesn't carry into it.
        EXPECT_EQ(d.sent[i].cdb,
            cdbOf({ 0x2A, 0, 0, 0x01, int(at >> 8 & 0xFF), int(at & 0xFF), 0, 0, int(counts[i]), 0 }))
            << i;
        EXPECT_EQ(d.sent[i].dataOut, Bytes(image.begin() + offset, image.begin() + offset + counts[i] * 2048))
            << i;
        EXPECT_EQ(d.sent[i].reportErrors, 1);
        at += counts[i];
        offset += counts[i] * 2048;
    }

    // Addresses before the program area go out as two's complement.
    ScriptedDriver lead;
    lead.setBlocksPerWrite(26);
    long start = -150;
    Bytes block(2352);
    EXPECT_EQ(lead.writeData(TrackData::AUDIO, TrackData::SUBCHAN_NONE, start, block.data(), 1), 0);
    // -150 is 0xFFFFFF6A in 32 bits. The caller's address still advances by one, to -149.
    EXPECT_EQ(lead.sent[0].cdb, cdbOf({ 0x2A, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 1, 0 }));
    EXPECT_EQ(start, -149);
}

TEST(DriverBase, WriteDataStopsAtTheFirstFailureAndNeedsABlockCount)
{
    ScriptedDriver d;
    d.setBlocksPerWrite(26);
    // The first two writes succeed and the third fails. The address moves on after a successful
    // write, so it stops at 26 + 26 = 52 and tells the caller where writing broke off.
    d.answers = { {}, {}, fails(2) };
    Bytes image(100 * 2352);
    long lba = 0;
    LogCapture log;
    EXPECT_EQ(d.writeData(TrackData::AUDIO, TrackData::SUBCHAN_NONE, lba, image.data(), 100), 1);
    EXPECT_EQ(d.sent.size(), 3u);
    EXPECT_EQ(lba, 52); // the blocks that went out
    EXPECT_TRUE(log.contains("Write data failed.", logERR));

    // Before initDao the block count is 0: refused at once instead of looping.
    ScriptedDriver fresh;
    // Gives the driver a zero buffer so that writeZeros can't be refused for lack of one; the
    // missing block count is then the reason left.
    fresh.makeZeroBuffer(26 * 2352);
    log.clear();
    lba = 0;
    EXPECT_EQ(fresh.writeData(TrackData::AUDIO, TrackData::SUBCHAN_NONE, lba, image.data(), 10), 1);
    EXPECT_EQ(fresh.writeZeros(TrackData::AUDIO, TrackData::SUBCHAN_NONE, lba, 150, 10), 1);
    EXPECT_TRUE(fresh.sent.empty());
    EXPECT_EQ(lba, 0);
    EXPECT_TRUE(log.contains("Write data failed.", logERR)) << log.dump();

    // Nothing to write is no failure.
    EXPECT_EQ(fresh.writeData(TrackData::AUDIO, TrackData::SUBCHAN_NONE, lba, nullptr, 0), 0);
}

TEST(DriverBase, WriteZerosEncodesEmptyBlocksForTheirAddresses)
{
    // Raw sectors (encoding mode 0) of a data track: every block is the encoded sector of its
    // own address (the encoder hands it over scrambled and byte-swapped), swapped back for a
    // drive that takes little-endian samples, and goes out as an audio block.
    for (int bigEndian : { 0, 1 }) {
        ScriptedDriver d;
        d.bigEndian = bigEndian;
        d.setEncodingMode(0);
        d.setBlocksPerWrite(10);
        d.makeZeroBuffer(10 * 2352);
        long lba = 1000;
        // Two addresses run side by side: `lba` (1000) is where the drive writes and is advanced
        // for the caller, 1150 is the address encoded into the sectors. Both move by 25, to 1025
        // and 1175.
        EXPECT_EQ(d.writeZeros(TrackData::MODE1, TrackData::SUBCHAN_NONE, lba, 1150, 25), 0);
        EXPECT_EQ(lba, 1025);
        ASSERT_EQ(d.sent.size(), 3u);
        // Runs on across the commands. The writes hold 10, 10 and 5 blocks, so the second must
        // start with address 1160; a driver that began again at 1150 for each write would fail
        // here.
        long address = 1150;
        for (const auto& c : d.sent) {
            const size_t blocks = c.cdb[8];
            ASSERT_EQ(c.dataOut.size(), blocks * 2352);
            for (size_t i = 0; i < blocks; ++i, ++address) {
                Bytes expected(2352);
                // The expected sector comes from the same encoder that Track offers to the
                // drivers, so this checks addresses and byte order, not the encoding itself.
                Track::encodeZeroData(
                    0, TrackData::MODE1, TrackData::SUBCHAN_NONE, int32_t(address), expected.data());
                if (!bigEndian)
                    for (size_t k = 0; k + 1 < expected.size(); k += 2)
                        std::swap(expected[k], expected[k + 1]);
                const Bytes sent(
                    c.dataOut.begin() + long(i * 2352), c.dataOut.begin() + long((i + 1) * 2352));
                EXPECT_EQ(sent, expected) << address;
                if (!bigEndian) {
                    // Check that doesn't depend on the encoder: a raw data sector in its normal
                    // byte order begins with this sync pattern, and with the bytes still swapped
                    // it would begin with 0xFF.
                    const Bytes sync = { 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0 };
                    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 12), sync);
                }
            }
        }
        EXPECT_EQ(address, 1175);
    }

    // Cooked blocks (encoding mode 1): Mode 2 Form 2 zeros carry their subheader.
    ScriptedDriver cooked;
    cooked.setEncodingMode(1);
    cooked.setBlocksPerWrite(26);
    cooked.makeZeroBuffer(26 * 2352);
    long lba = 0;
    EXPECT_EQ(cooked.writeZeros(TrackData::MODE2_FORM2, TrackData::SUBCHAN_NONE, lba, 150, 3), 0);
    ASSERT_EQ(cooked.sent.size(), 1u);
    // A 2336-byte block starts with an 8-byte subheader, made of the same four bytes twice. The
    // submode is the third of them, at offsets 2 and 6, and its bit 0x20 marks Form 2.
    Bytes expected(3 * 2336, 0);
    for (int i = 0; i < 3; ++i)
        expected[size_t(i * 2336 + 2)] = expected[size_t(i * 2336 + 6)] = 0x20;
    EXPECT_EQ(cooked.sent[0].dataOut, expected);
}

TEST(DriverBase, WriteZerosReportsWholeMegabytesAndRefusesWithoutAZeroBuffer)
{
    ScriptedDriver d;
    d.setEncodingMode(1);
    d.setBlocksPerWrite(32);
    d.makeZeroBuffer(32 * 2048);
    long lba = 0;
    LogCapture log;
    // 1100 blocks of 2048 bytes are 2252800 bytes, and the total in the messages is rounded down
    // to 2 MB. One megabyte is 512 blocks or 16 writes of 32, so a line per write would give far
    // more than the two expected.
    EXPECT_EQ(d.writeZeros(TrackData::MODE1, TrackData::SUBCHAN_NONE, lba, 150, 1100), 0); // 2.15 MB
    std::vector<std::string> progress;
    for (const auto& l : log.lines)
        if (l.level == logPROGRESS_TEXT)
            progress.push_back(l.text);
    EXPECT_EQ(progress, (std::vector<std::string> { "Wrote 1 of 2 MB.", "Wrote 2 of 2 MB." }));
    EXPECT_EQ(lba, 1100);

    // A zero buffer too small for one block of the mode (sub-channel data added) is refused.
    ScriptedDriver small;
    small.setBlocksPerWrite(26);
    // 2400 bytes would hold a plain audio block of 2352 but not one with sub-channel data, which
    // takes 2352 + 96 = 2448.
    small.makeZeroBuffer(2400);
    lba = 0;
    log.clear();
    EXPECT_EQ(small.writeZeros(TrackData::AUDIO, TrackData::SUBCHAN_RW, lba, 150, 5), 1);
    EXPECT_TRUE(small.sent.empty());
    EXPECT_FALSE(log.lines.empty());
    // A buffer of two such blocks writes two at a time.
    small.makeZeroBuffer(2 * 2448);
    // The smaller of buffer and blocks per write sets the chunk: 26 are allowed, but two fit, so 5
    // blocks go out as 2, 2 and 1.
    EXPECT_EQ(small.writeZeros(TrackData::AUDIO, TrackData::SUBCHAN_RW, lba, 150, 5), 0);
    EXPECT_EQ(small.sent.size(), 3u);
    EXPECT_EQ(lba, 5);
}

TEST(DriverBase, TrackControlBits)
{
    struct Case {
        TrackData::Mode mode;
        bool copy, preEmphasis, fourChannel;
        // The flags add up: copy 0x20, pre-emphasis 0x10 and four channels 0x80 make 0xB0. A data
        // track starts from 0x40 and takes on just the copy bit, hence 0x60 with all three set.
        unsigned char ctl;
    };
    const Case cases[] = {
        { TrackData::AUDIO, false, false, false, 0x00 }, { TrackData::AUDIO, true, false, false, 0x20 },
        { TrackData::AUDIO, false, true, false, 0x10 }, { TrackData::AUDIO, false, false, true, 0x80 },
        { TrackData::AUDIO, true, true, true, 0xB0 }, { TrackData::MODE1, false, false, false, 0x40 },
        { TrackData::MODE2_FORM_MIX, true, true, true, 0x60 }, // audio flags mean nothing here
    };
    ScriptedDriver d;
    for (const Case& c : cases) {
        Track t(c.mode, TrackData::SUBCHAN_NONE);
        t.setCopyPermitted(c.copy);
        t.setPreEmphasis(c.preEmphasis);
        t.setFourChannelAudio(c.fourChannel);
        EXPECT_EQ(d.trackCtl(&t), c.ctl) << c.mode << c.copy << c.preEmphasis << c.fourChannel;
    }
}

TEST(DriverBase, SessionFormatFollowsTheTocType)
{
    using M = TrackData::Mode;
    const auto none = TrackData::SUBCHAN_NONE;
    struct Case {
        Toc* toc;
        unsigned char format;
    };
    // For CD_ROM_XA the tracks matter too: with audio tracks alone the format falls back to 0x00,
    // and one data track is enough for 0x20.
    const Case cases[] = {
        { makeToc(Toc::CD_DA, { { M::AUDIO, none } }), 0x00 },
        { makeToc(Toc::CD_ROM, { { M::MODE1, none } }), 0x00 },
        { makeToc(Toc::CD_I, { { M::MODE2, none } }), 0x10 },
        { makeToc(Toc::CD_ROM_XA, { { M::AUDIO, none }, { M::AUDIO, none } }), 0x00 },
        { makeToc(Toc::CD_ROM_XA, { { M::MODE2_FORM1, none }, { M::AUDIO, none } }), 0x20 },
        { makeToc(Toc::CD_ROM_XA, { { M::MODE1, none } }), 0x20 },
    };
    for (const Case& c : cases) {
        ScriptedDriver d;
        d.setToc(c.toc);
        LogCapture log;
        EXPECT_EQ(d.sessionFormat(), c.format) << c.toc->discType();
        char line[32];
        // Printed in hex without a prefix, so format 0x20 must appear as "Session format: 20".
        std::snprintf(line, sizeof line, "Session format: %x", c.format);
        EXPECT_TRUE(log.contains(line, logDEBUG)) << log.dump();
        delete c.toc;
    }
    // Without a toc the result is 0, the same as for CD_DA; the absence of the debug line tells
    // the two apart.
    ScriptedDriver noToc;
    LogCapture log;
    EXPECT_EQ(noToc.sessionFormat(), 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST(DriverBase, CheckTocWarnsAboutMultiSessionTypeAndRefusesUnwritableSubChannels)
{
    using M = TrackData::Mode;
    const auto none = TrackData::SUBCHAN_NONE;
    const auto rw = TrackData::SUBCHAN_RW;
    struct Case {
        const char* what;
        Toc* toc;
        bool multiSession;
        bool writesSubChannels;
        // 0 is no complaint, 1 warnings alone, 2 an error. The error wins: the first case has a
        // warning and an unsupported track and gives 2, and the same toc on a driver that writes
        // sub-channels drops to 1.
        int result;
        int warnings;
        // The check goes on after the first bad track, so tracks 1 and 3 are both reported,
        // numbered from 1.
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        { "multi-session CD-DA, R-W data on track 2",
            makeToc(Toc::CD_DA, { { M::AUDIO, none }, { M::AUDIO, rw } }), true, false, 2, 1,
            { "Track 2: sub-channel writing mode is not supported by driver." } },
        { "same with a driver that writes sub-channels",
            makeToc(Toc::CD_DA, { { M::AUDIO, none }, { M::AUDIO, rw } }), true, true, 1, 1, {} },
        { "multi-session XA", makeToc(Toc::CD_ROM_XA, { { M::MODE2_FORM1, none } }), true, false, 0, 0, {} },
        { "single session CD-DA", makeToc(Toc::CD_DA, { { M::AUDIO, none } }), false, false, 0, 0, {} },
        { "two tracks with sub-channels",
            makeToc(Toc::CD_ROM,
                { { M::MODE1, rw }, { M::AUDIO, none }, { M::AUDIO, TrackData::SUBCHAN_RW_RAW } }),
            false, false, 2, 0,
            { "Track 1: sub-channel writing mode is not supported by driver.",
                "Track 3: sub-channel writing mode is not supported by driver." } },
    };
    for (const Case& c : cases) {
        ScriptedDriver d;
        d.setMultiSession(c.multiSession);
        d.writesSubChannels = c.writesSubChannels;
        LogCapture log;
        EXPECT_EQ(d.checkToc(c.toc), c.result) << c.what;
        int warnings = 0;
        std::vector<std::string> errors;
        for (const auto& l : log.lines) {
            if (l.level == logWARN) {
                ++warnings;
                EXPECT_EQ(
                    l.text, "The toc type should be set to CD_ROM_XA if a multi session CD is recorded.");
            }
            if (l.level == logERR)
                errors.push_back(l.text);
            EXPECT_EQ(l.where, "CdrDriverWrite::checkToc");
        }
        EXPECT_EQ(warnings, c.warnings) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
        delete c.toc;
    }
}

TEST(DriverBase, ProgressRecordsGoToTheLogChannel)
{
    ScriptedDriver d;
    LogCapture log;
    d.postReadProgress(2, 9, 3, 500, 250);
    d.postWriteProgress(4, 2, 1, 999, 10, 87);
    d.postBlankProgress(640);
    ASSERT_EQ(log.progressRecords.size(), 3u);
    // Flattens a record so that all its fields are compared at once. Fields that a kind of
    // progress doesn't supply must be 0: the buffer fill for reading, and for blanking all but the
    // status 6 and the total.
    auto fields = [](const CdrProgress& p) {
        return std::vector<int> { p.status, p.totalTracks, p.track, p.trackProgress, p.totalProgress,
            p.bufferFill };
    };
    EXPECT_EQ(fields(log.progressRecords[0]), (std::vector<int> { 2, 9, 3, 500, 250, 0 }));
    EXPECT_EQ(fields(log.progressRecords[1]), (std::vector<int> { 4, 2, 1, 999, 10, 87 }));
    EXPECT_EQ(fields(log.progressRecords[2]), (std::vector<int> { 6, 0, 0, 0, 640, 0 }));
}

TEST(DriverBase, StoredSettingsAndConstructionDefaults)
{
    ScriptedDriver d(0x30);
    EXPECT_EQ(d.options(), 0x30);
    EXPECT_EQ(d.currentSpeed(), -1);
    EXPECT_FALSE(d.simulate());
    EXPECT_EQ(d.taoLinkBlocks(), 2);
    EXPECT_TRUE(d.zeroFirstPregap());
    EXPECT_EQ(d.subChanReadMode(), TrackData::SUBCHAN_NONE);
    EXPECT_STREQ(d.driverName(), "Scripted");

    // Values from 0 to 99 are accepted. 100 and -1 leave the old value in place without a message
    // to the caller, and both ends of the range are tried afterwards.
    d.setTaoLinkBlocks(100);
    EXPECT_EQ(d.taoLinkBlocks(), 2);
    d.setTaoLinkBlocks(-1);
    EXPECT_EQ(d.taoLinkBlocks(), 2);
    d.setTaoLinkBlocks(0);
    EXPECT_EQ(d.taoLinkBlocks(), 0);
    d.setTaoLinkBlocks(99);
    EXPECT_EQ(d.taoLinkBlocks(), 99);

    // Takes a number, not a bool: 7 switches the mode on and a negative value switches it off.
    d.setOnTheFly(7);
    EXPECT_TRUE(d.onTheFly());
    d.setOnTheFly(-5);
    EXPECT_FALSE(d.onTheFly());

    EXPECT_EQ(d.setSimulate(true), 0);
    EXPECT_TRUE(d.simulate());
    EXPECT_EQ(d.setMultiSession(true), 0);
    EXPECT_TRUE(d.multiSession());
    EXPECT_TRUE(d.setForce(true));
    EXPECT_TRUE(d.setFastToc(true));
    EXPECT_TRUE(d.setRawDataRead(true));
    EXPECT_TRUE(d.setSourceTao(true));
    d.setSubChanReadMode(TrackData::SUBCHAN_RW_RAW);
    EXPECT_EQ(d.subChanReadMode(), TrackData::SUBCHAN_RW_RAW);
    EXPECT_EQ(d.sameDevice(&d), 0); // no device
}

TEST(DriverBase, OperationsForConcreteDriversSayTheyShouldNotBeReached)
{
    struct Case {
        const char* where;
        // Called through the base type. The row for bigEndianSamples names CdrDriverBase in the
        // call, which bypasses virtual dispatch and so runs the base version whatever
        // ScriptedDriver overrides.
        long (*run)(CdrDriverCommon&);
        // The fallback isn't the same for all: bigEndianSamples, speed and getReadCapabilities
        // give 0 and most others 1. getRawToc returns a null pointer, which its lambda turns into
        // 0.
        long result;
    };
    const Case cases[] = {
        { "CdrDriverBase::bigEndianSamples",
            [](CdrDriverCommon& d) { return long(d.CdrDriverBase::bigEndianSamples()); }, 0 },
        { "CdrDriverBase::speed", [](CdrDriverCommon& d) { return long(d.speed(8)); }, 0 },
        { "CdrDriverBase::loadUnload", [](CdrDriverCommon& d) { return long(d.loadUnload(1)); }, 1 },
        { "CdrDriverRead::getRawToc",
            [](CdrDriverCommon& d) {
                int n = 0;
                return long(d.getRawToc(1, &n) != nullptr);
            },
            0 },
        { "CdrDriverRead::getReadCapabilities",
            [](CdrDriverCommon& d) { return long(d.getReadCapabilities(nullptr, 0)); }, 0 },
        { "CdrDriverRead::analyzeTrack",
            [](CdrDriverCommon& d) {
                return long(
                    d.analyzeTrack(TrackData::AUDIO, 1, 0, 100, nullptr, nullptr, nullptr, nullptr, nullptr));
            },
            1 },
        { "CdrDriverRead::readSubChannels",
            [](CdrDriverCommon& d) {
                return long(d.readSubChannels(TrackData::SUBCHAN_NONE, 0, 1, nullptr, nullptr));
            },
            1 },
        { "CdrDriverRead::readTrackData",
            [](CdrDriverCommon& d) {
                return d.readTrackData(TrackData::MODE1, TrackData::SUBCHAN_NONE, 0, 1, nullptr);
            },
            1 },
        { "CdrDriverRead::readAudioRange",
            [](CdrDriverCommon& d) { return long(d.readAudioRange(nullptr, -1, 0, 1, 0, 0, nullptr)); }, 1 },
        { "CdrDriverRead::readCatalog", [](CdrDriverCommon& d) { return long(d.readCatalog(nullptr, 0, 1)); },
            1 },
        { "CdrDriverRead::readIsrc", [](CdrDriverCommon& d) { return long(d.readIsrc(1, nullptr)); }, 1 },
    };
    for (const Case& c : cases) {
        ScriptedDriver d;
        LogCapture log;
        EXPECT_EQ(c.run(d), c.result) << c.where;
        // Exactly one message, so a base version that called another of these placeholders would
        // be noticed. None of them may send a command either.
        ASSERT_EQ(log.lines.size(), 1u) << c.where << log.dump();
        EXPECT_EQ(log.lines[0].level, logERR);
        EXPECT_EQ(log.lines[0].where, c.where);
        EXPECT_EQ(log.lines[0].text, "Program Error: Shouldn't come here!");
        EXPECT_TRUE(d.sent.empty());
    }

    ScriptedDriver d;
    LogCapture log;
    EXPECT_EQ(d.blankDisk(0), 1);
    EXPECT_TRUE(log.contains("Erasing is not supported by this driver.", logERR));
    EXPECT_EQ(d.diskInfo(), nullptr);
    // Null is accepted here, and the base versions of the three disc-at-once steps report failure,
    // so a driver that doesn't provide them can't appear to have written a disc.
    EXPECT_EQ(d.initDao(nullptr), 1);
    EXPECT_EQ(d.startDao(), 1);
    EXPECT_EQ(d.finishDao(), 1);
    int track = 0, index = 0;
    EXPECT_EQ(d.getTrackIndex(0, &track, &index, nullptr), 1);
    // Qualified to reach the base version. 0 is a valid answer for no sub-channel data, while -1
    // means that the mode can't be written, so callers have to test for a negative value and not
    // for zero.
    EXPECT_EQ(d.CdrDriverWrite::subChannelEncodingMode(TrackData::SUBCHAN_NONE), 0);
    EXPECT_EQ(d.CdrDriverWrite::subChannelEncodingMode(TrackData::SUBCHAN_RW), -1);
    EXPECT_EQ(d.CdrDriverWrite::subChannelEncodingMode(TrackData::SUBCHAN_RW_RAW), -1);
}
