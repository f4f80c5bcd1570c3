/*
 * Checks how the outcome of an SG_IO call is translated for ASPI callers, and how descriptor sense
 * is rewritten as 18 bytes of fixed format. The first test is a table: small builders set only the
 * fields a case is about, and one loop compares the three status bytes and the sense flag. The
 * second feeds whole sense buffers to toFixedSense and judges the returned length and the bytes.
 * All input is literal, so no device or kernel takes part.
 */
#include "platform/aspi/sg/SgMapping.h"
#include "platform/aspi/wnaspi32.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <vector>

using aspi::sg::mapSgOutcome;
using aspi::sg::SgOutcome;
using aspi::sg::toFixedSense;

TEST(SgMapping, OutcomeToSrbStatus)
{
    struct Case {
        const char* name;
        SgOutcome in;
        uint8_t srbStatus, hostStatus, targetStatus;
        // Whether the caller can expect sense bytes. A check condition alone is not enough:
        // status(0x02, 0) has to give false.
        bool sense;
    };
    // A failed call is -1 with the errno beside it. No device status arrived in that case, so the
    // rows built with this expect a target status of 0.
    auto ioctlError = [](int e) {
        SgOutcome o;
        o.ioctlResult = -1;
        o.error = e;
        return o;
    };
    auto host = [](uint16_t h) {
        SgOutcome o;
        o.hostStatus = h;
        return o;
    };
    // Takes a SCSI status and a sense length as well, for the row where a driver error comes
    // together with a check condition: 0x14 has the 4 of the plain driver error in its low half,
    // yet the sense must survive.
    auto driver = [](uint16_t d, uint8_t status = 0, uint8_t senseWritten = 0) {
        SgOutcome o;
        o.driverStatus = d;
        o.status = status;
        o.senseWritten = senseWritten;
        return o;
    };
    auto status = [](uint8_t s, uint8_t senseWritten = 0) {
        SgOutcome o;
        o.status = s;
        o.senseWritten = senseWritten;
        // Sense that was written comes with driver status 0x08, which must not count as a driver
        // failure.
        o.driverStatus = senseWritten ? 0x08 : 0;
        return o;
    };
    const Case cases[] = {
        { "good", status(0x00), SS_COMP, HASTAT_OK, STATUS_GOOD, false },
        { "condition met", status(0x04), SS_COMP, HASTAT_OK, STATUS_CONDMET, false },
        { "check condition with sense", status(0x02, 18), SS_ERR, HASTAT_OK, STATUS_CHKCOND, true },
        { "check condition without sense", status(0x02, 0), SS_ERR, HASTAT_OK, STATUS_CHKCOND, false },
        { "busy", status(0x08), SS_ERR, HASTAT_OK, STATUS_BUSY, false },
        { "reservation conflict", status(0x18), SS_ERR, HASTAT_OK, STATUS_RESCONF, false },
        { "task set full", status(0x28), SS_ERR, HASTAT_OK, 0x28, false },
        { "ioctl EBUSY", ioctlError(EBUSY), SS_ASPI_IS_BUSY, HASTAT_OK, 0, false },
        { "ioctl ENOMEM", ioctlError(ENOMEM), SS_INSUFFICIENT_RESOURCES, HASTAT_OK, 0, false },
        { "ioctl EINVAL", ioctlError(EINVAL), SS_INVALID_SRB, HASTAT_OK, 0, false },
        { "ioctl EFAULT", ioctlError(EFAULT), SS_BUFFER_ALIGN, HASTAT_OK, 0, false },
        { "ioctl ENODEV", ioctlError(ENODEV), SS_NO_DEVICE, HASTAT_OK, 0, false },
        { "ioctl EPERM", ioctlError(EPERM), SS_ERR, HASTAT_OK, 0, false },
        { "ioctl EIO", ioctlError(EIO), SS_ERR, HASTAT_OK, 0, false },
        { "no connect", host(0x01), SS_ERR, HASTAT_SEL_TO, 0, false },
        { "bus busy", host(0x02), SS_ASPI_IS_BUSY, HASTAT_OK, 0, false },
        { "host time-out", host(0x03), SS_ABORTED, HASTAT_COMMAND_TIMEOUT, 0, false },
        { "bad target", host(0x04), SS_NO_DEVICE, HASTAT_SEL_TO, 0, false },
        { "host abort", host(0x05), SS_ABORTED, HASTAT_OK, 0, false },
        { "parity", host(0x06), SS_ERR, HASTAT_PARITY_ERROR, 0, false },
        { "host error", host(0x07), SS_ERR, HASTAT_PHASE_ERR, 0, false },
        { "bus reset", host(0x08), SS_ERR, HASTAT_BUS_RESET, 0, false },
        { "requeue", host(0x0D), SS_ASPI_IS_BUSY, HASTAT_OK, 0, false },
        { "driver time-out", driver(0x06), SS_ABORTED, HASTAT_COMMAND_TIMEOUT, 0, false },
        { "driver busy", driver(0x01), SS_ASPI_IS_BUSY, HASTAT_OK, 0, false },
        { "driver error", driver(0x04), SS_ERR, HASTAT_OK, 0, false },
        { "driver error with sense", driver(0x14, 0x02, 18), SS_ERR, HASTAT_OK, STATUS_CHKCOND, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = mapSgOutcome(c.in);
        // Compared as int because gtest would print a uint8_t as a character.
        EXPECT_EQ(int(r.srbStatus), int(c.srbStatus));
        EXPECT_EQ(int(r.hostStatus), int(c.hostStatus));
        EXPECT_EQ(int(r.targetStatus), int(c.targetStatus));
        EXPECT_EQ(r.sense, c.sense);
    }
}

TEST(SgMapping, DescriptorSenseBecomesFixedFormat)
{
    // Key 3, ASC 0x11/0x05, information 0x1234 (valid), sense-key specific 80 00 07,
    // FRU 0x42.
    std::vector<uint8_t> d = { 0x72, 0x03, 0x11, 0x05, 0, 0, 0, 28,
        /* information */ 0x00, 0x0A, 0x80, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0x12, 0x34,
        /* sense key specific */ 0x02, 0x06, 0, 0, 0x80, 0x00, 0x07, 0,
        /* FRU */ 0x03, 0x02, 0, 0x42 };
    uint8_t fixed[18];
    ASSERT_EQ(toFixedSense(d.data(), int(d.size()), fixed), 18);
    // 0xF0 is 0x70 with the valid bit 0x80. The low four information bytes go to bytes 3 to 6, the
    // length in byte 7 is 18 - 8 = 10, ASC and ASCQ go to 12 and 13, the FRU to 14 and the
    // sense-key specific bytes to 15 to 17.
    const uint8_t expected[18]
        = { 0xF0, 0, 0x03, 0x00, 0x00, 0x12, 0x34, 10, 0, 0, 0, 0, 0x11, 0x05, 0x42, 0x80, 0x00, 0x07 };
    EXPECT_EQ(std::vector<uint8_t>(fixed, fixed + 18), std::vector<uint8_t>(expected, expected + 18));

    // Deferred errors stay deferred; an information value beyond 32 bits stays invalid.
    std::vector<uint8_t> deferred
        = { 0x73, 0x06, 0x28, 0x00, 0, 0, 0, 12, 0x00, 0x0A, 0x80, 0, 0, 0, 0, 1, 0, 0, 0, 5 };
    ASSERT_EQ(toFixedSense(deferred.data(), int(deferred.size()), fixed), 18);
    // The information is 0x100000005, too long for the four bytes of the fixed format, so the
    // valid bit stays clear: 0x71 and not 0xF1.
    EXPECT_EQ(fixed[0], 0x71);
    EXPECT_EQ(fixed[2], 0x06);
    EXPECT_EQ(fixed[12], 0x28);

    // Fixed format passes through; garbage gives nothing.
    const uint8_t plain[20]
        = { 0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0, 0, 0xC0, 0, 1, 0xEE, 0xEE };
    // The input has 20 bytes but the buffer only 18, so the two 0xEE bytes at the end must be
    // dropped.
    EXPECT_EQ(toFixedSense(plain, 20, fixed), 18);
    EXPECT_EQ(fixed[17], 1);
    const uint8_t junk[4] = { 0x12, 1, 2, 3 };
    // 0x12 is not one of the response codes 0x70 to 0x73, and a length of 0 tells the caller that
    // there is no sense.
    EXPECT_EQ(toFixedSense(junk, 4, fixed), 0);
    // A descriptor running past the end is ignored.
    std::vector<uint8_t> cut = { 0x72, 0x05, 0x24, 0x00, 0, 0, 0, 12, 0x00, 0x0A, 0x80 };
    // The descriptor announces 10 more bytes and only one follows. Key and ASC stand in the header
    // and are still converted, while the valid bit stays clear.
    EXPECT_EQ(toFixedSense(cut.data(), int(cut.size()), fixed), 18);
    EXPECT_EQ(fixed[0], 0x70);
    EXPECT_EQ(fixed[12], 0x24);
}
