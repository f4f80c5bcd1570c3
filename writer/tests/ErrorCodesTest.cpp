// Why a job failed, as the control's error codes.
#include "writer/write/ErrorCodes.h"

#include <gtest/gtest.h>

using namespace writer;

TEST(ErrorCodes, SenseDataAndTheEnginesOwnReasons)
{
    // The third number can change the code: 3/0C/00 is 1005 but 3/0C/09 is 1008. The last two rows
    // have nothing in common and still share 1051.
    struct Sense {
        int key, asc, ascq;
        long code;
    } senses[] = {
        { 2, 0x04, 0x01, 1002 },
        { 2, 0x3A, 0x01, 1033 },
        { 3, 0x09, 0x00, 1004 },
        { 3, 0x0C, 0x00, 1005 },
        { 3, 0x0C, 0x09, 1008 },
        { 3, 0x11, 0x05, 1009 },
        { 3, 0x15, 0x00, 1017 },
        { 3, 0x51, 0x00, 1036 },
        { 3, 0x72, 0x00, 1042 },
        { 3, 0x72, 0x04, 1046 },
        { 3, 0x73, 0x02, 1047 },
        { 3, 0x73, 0x05, 1050 },
        { 4, 0x47, 0x00, 1019 },
        { 4, 0x08, 0x00, 1034 },
        { 5, 0x21, 0x00, 1021 },
        { 5, 0x24, 0x00, 1022 },
        { 5, 0x26, 0x02, 1025 },
        { 5, 0x30, 0x02, 1030 },
        { 5, 0x30, 0x05, 1032 },
        { 5, 0x64, 0x00, 1040 },
        { 6, 0x29, 0x00, 1026 },
        { 6, 0x2A, 0x01, 1027 },
        { 3, 0x73, 0x06, 1051 },
        { 0xB, 0x00, 0x00, 1051 },
    };
    for (const Sense& s : senses)
        EXPECT_EQ(senseErrorCode(s.key, s.asc, s.ascq), s.code) << s.key << "/" << s.asc << "/" << s.ascq;

    // Nothing is reset between the steps, so each new code also shows that its cause outranks
    // those set earlier. With no cause set the code is 1000.
    CdrFailure failure;
    EXPECT_EQ(writeErrorCode(failure), 1000);
    failure.command = true;
    failure.noStatus = true;
    EXPECT_EQ(writeErrorCode(failure), 1003);
    // Sense data wins over the lack of a status and gives the same 1005 as 3/0C/00 in the table.
    failure.sense = true;
    failure.senseKey = 3;
    failure.asc = 0x0C;
    EXPECT_EQ(writeErrorCode(failure), 1005);
    failure.timedOut = true;
    EXPECT_EQ(writeErrorCode(failure), 1035);
    // A failed read of the source hides the timeout and falls back to the general 1000.
    failure.source = SOURCE_READ;
    EXPECT_EQ(writeErrorCode(failure), 1000);
    failure.notAppendable = true;
    EXPECT_EQ(writeErrorCode(failure), 1032);
    // Ranks highest: it wins with every other cause still set.
    failure.capacityExceeded = true;
    EXPECT_EQ(writeErrorCode(failure), 1021);
}
