/*
 * Checks how sense bytes become the engine's text report and how code and qualifier pairs are
 * looked up. The report tests pass hand-made sense buffers and a status straight to printSense and
 * need no device or transport. The lookup tests call senseCodeText for single pairs, and the last
 * test walks the general table itself to check the order and form of its entries.
 */
#include "engine/scsi/SenseCodes.h"
#include "engine/scsi/scsiSense.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Builds fixed-format sense: response code in byte 0, key in byte 2, code and qualifier in bytes
// 12 and 13. The 10 in byte 7 counts the bytes after the first 8, so 18 are meaningful and the
// rest of the 32 are zeros.
std::vector<unsigned char> fixedSense(
    unsigned char code, unsigned char key, unsigned char asc, unsigned char ascq)
{
    std::vector<unsigned char> s(32, 0);
    s[0] = code;
    s[2] = key;
    s[7] = 10;
    s[12] = asc;
    s[13] = ascq;
    return s;
}

} // namespace

TEST(SenseReport, Cases)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> sense;
        unsigned char status;
        std::vector<std::string> lines;
    };
    // Byte 15 is 0xC0: 0x80 marks the field pointer as valid and 0x40 points it at the command.
    // Bit 0x08 is clear, hence "bit ptr 0 (not valid)", and bytes 16 and 17 give field 1.
    std::vector<unsigned char> illegal = { 0x70, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00,
        0x00, 0x24, 0x00, 0x00, 0xC0, 0x00, 0x01 };
    illegal.resize(32, 0);
    // 0xF0 is 0x70 with the valid bit, so bytes 3 to 6 count as a block address: 0x2A is the 42 in
    // the report.
    auto notReady = fixedSense(0xF0, 0x02, 0x04, 0x07);
    notReady[3] = 0x00;
    notReady[6] = 0x2A;
    // For a not-ready key, 0x80 here makes bytes 16 and 17 a progress value in parts of 65536:
    // 0x8000 is 32768, or 50%.
    notReady[15] = 0x80;
    notReady[16] = 0x80; // half done
    auto medium = fixedSense(0x70, 0x03, 0x11, 0x05);
    // Sets file mark (0x80), end of medium (0x40) and illegal length (0x20) above the key, which
    // stays 3 in the low four bits.
    medium[2] |= 0xE0;
    // The same valid bit under a medium error key makes bytes 16 and 17 a retry count.
    medium[15] = 0x80;
    medium[17] = 3;
    // A first byte below 0x70 selects the older layout: the code is in byte 0 and the block in
    // bytes 1 to 3, so 0x010203 gives 66051. There is no key, which the report shows as -1 in hex.
    auto old = std::vector<unsigned char>(32, 0);
    old[0] = 0x04;
    old[1] = 0x01;
    old[2] = 0x02;
    old[3] = 0x03;

    // A qualifier without an entry borrows the text of qualifier 0, as 0x24 with 0x05 shows. For
    // code 0x40 the qualifier is the component number and goes into the text. In the last case the
    // status is not a check condition, so the key becomes 0 and the text "no sense", while the
    // code 0x24 is still printed.
    const Case cases[] = {
        { "illegal request with field pointer", illegal, 0x02,
            { "Sense Key: 0x5 Illegal Request, Segment 0",
                "Sense Code: 0x24 Qual 0x00 (invalid field in cdb) Fru 0x0",
                "Sense flags: Blk 0 (not valid) ",
                "error refers to command part, bit ptr 0 (not valid) field ptr 1" } },
        { "qualifier without entry", fixedSense(0x70, 0x05, 0x24, 0x05), 0x02,
            { "Sense Key: 0x5 Illegal Request, Segment 0",
                "Sense Code: 0x24 Qual 0x05 (invalid field in cdb) [No matching qualifier] Fru 0x0",
                "Sense flags: Blk 0 (not valid) " } },
        { "diagnostic failure", fixedSense(0x70, 0x04, 0x40, 0x81), 0x02,
            { "Sense Key: 0x4 Hardware Error, Segment 0",
                "Sense Code: 0x40 Qual 0x81 (diagnostic failure on component 0x81) Fru 0x0",
                "Sense flags: Blk 0 (not valid) " } },
        { "vendor unique", fixedSense(0x70, 0x09, 0x99, 0x00), 0x02,
            { "Sense Key: 0x9 Vendor Unique, Segment 0",
                "Sense Code: 0x99 Qual 0x00 (vendor unique sense code 0x99) Fru 0x0",
                "Sense flags: Blk 0 (not valid) " } },
        { "unlisted pair", fixedSense(0x70, 0x03, 0x0E, 0x01), 0x02,
            { "Sense Key: 0x3 Medium Error, Segment 0",
                "Sense Code: 0x0E Qual 0x01 (invalid sense code 0xE) [No matching qualifier] Fru 0x0",
                "Sense flags: Blk 0 (not valid) " } },
        { "deferred error", fixedSense(0x71, 0x06, 0x28, 0x00), 0x02,
            { "Sense Key: 0x6 Unit Attention, deferred error, Segment 0",
                "Sense Code: 0x28 Qual 0x00 (not ready to ready change, medium may have changed) Fru 0x0",
                "Sense flags: Blk 0 (not valid) " } },
        { "progress of a not-ready drive", notReady, 0x02,
            { "Sense Key: 0x2 Not Ready, Segment 0",
                "Sense Code: 0x04 Qual 0x07 (logical unit not ready, operation in progress) Fru 0x0",
                "Sense flags: Blk 42 (valid) ", "operation 50% done" } },
        { "medium error flags and retry count", medium, 0x02,
            { "Sense Key: 0x3 Medium Error, Segment 0",
                "Sense Code: 0x11 Qual 0x05 (l-ec uncorrectable error) Fru 0x0",
                "Sense flags: Blk 0 (not valid) file mark detected end of medium illegal block length ",
                "actual retry count 3" } },
        { "older format", old, 0x02,
            { "Sense Key: 0xFFFFFFFF [], Segment 0",
                "Sense Code: 0x04 Qual 0x00 (logical unit not ready, "
                "cause not reportable) Fru 0x0",
                "Sense flags: Blk 66051 (not valid) " } },
        { "no check condition", fixedSense(0x70, 0x05, 0x24, 0x00), 0x00,
            { "Sense Key: 0x0 [], Segment 0", "Sense Code: 0x24 Qual 0x00 (no sense) Fru 0x0",
                "Sense flags: Blk 0 (not valid) " } },
    };
    // One decoder serves all cases, so anything it kept from one report would show up in the next.
    scsiSense decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char status[3] = { c.status, 0, 0 };
        std::string expected;
        // Newlines stand between lines and not after the last. The whole report is compared, so an
        // extra line fails as well as a missing one.
        for (size_t i = 0; i < c.lines.size(); ++i)
            expected += (i ? "\n" : "") + c.lines[i];
        // With -1 as the third argument the code is taken from the sense bytes.
        EXPECT_EQ(decoder.printSense(c.sense.data(), status, -1), expected);
    }
}

TEST(SenseReport, PresetCodeReplacesTheSenseCode)
{
    auto sense = fixedSense(0x70, 0x03, 0x11, 0x00);
    unsigned char status[3] = { 0x02 };
    // The sense bytes carry 0x11, so 0x0C in the report can come only from the third argument.
    std::string report = scsiSense().printSense(sense.data(), status, 0x0C);
    EXPECT_NE(report.find("Sense Code: 0x0C Qual 0x00 (write error)"), std::string::npos) << report;
}

TEST(SenseCodes, TableLookup)
{
    EXPECT_STREQ(scsiSense::senseCodeText(0, 0x00, 0x00), "no additional sense information");
    EXPECT_STREQ(scsiSense::senseCodeText(0, 0x73, 0x03), "power calibration area error");
    EXPECT_STREQ(scsiSense::senseCodeText(0, 0x73, 0x06), "rma/pma is almost full");
    // For codes 0x4D and 0x70 the text is completed with the qualifier, here 0x12 and 0x3.
    EXPECT_STREQ(scsiSense::senseCodeText(0, 0x4D, 0x12), "tagged overlapped commands, queue tag is 0x12");
    EXPECT_STREQ(
        scsiSense::senseCodeText(0, 0x70, 0x03), "decompression exception short algorithm id of 0x3");
    // The lookup itself does not fall back to qualifier 0; a missing pair gives null, and the "[No
    // matching qualifier]" wording appears in the report.
    EXPECT_EQ(scsiSense::senseCodeText(0, 0x24, 0x05), nullptr);
    // The device-class tables fall back to the general one.
    EXPECT_STREQ(scsiSense::senseCodeText(700, 0x3A, 0x00), "medium not present");

    // Drives' event-status and newer MMC codes are named, not reported as unknown.
    struct Code {
        int asc, ascq;
        const char* text;
    };
    const Code named[] = {
        { 0x38, 0x00, "event status notification" },
        { 0x38, 0x02, "esn - power management class event" },
        { 0x38, 0x04, "esn - media class event" },
        { 0x38, 0x06, "esn - device busy class event" },
        { 0x2E, 0x00, "insufficient time for operation" },
        { 0x18, 0x08, "recovered data with linking" },
        { 0x5D, 0x03, "spare area exhaustion prediction threshold exceeded [proposed]" },
    };
    for (const Code& c : named)
        EXPECT_STREQ(scsiSense::senseCodeText(0, c.asc, c.ascq), c.text);
    // A gap between named qualifiers stays unnamed, even though 0x00 and 0x02 have entries.
    EXPECT_EQ(scsiSense::senseCodeText(0, 0x38, 0x01), nullptr);
}

TEST(SenseCodes, OneLowerCaseEntryPerCodeInAscendingOrder)
{
    // A second entry for a code would never be found.
    const SenseCodeEntry* e = generalSenseCodes();
    // The loop begins with the second entry, so an empty table has to stop here or the walk would
    // step over its terminator.
    ASSERT_NE(e->text, nullptr);
    for (++e; e->text; ++e) {
        SCOPED_TRACE(e->text);
        // Code and qualifier are joined into one number, 0x38 and 0x02 giving 0x3802. Strictly
        // less rules out duplicates as well as wrong order.
        EXPECT_LT((e - 1)->asc << 8 | (e - 1)->ascq, e->asc << 8 | e->ascq);
        EXPECT_NE(e->text[0], '\0');
        for (const char* c = e->text; *c; ++c)
            EXPECT_FALSE(*c >= 'A' && *c <= 'Z');
    }
}
