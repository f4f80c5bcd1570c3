// Standard error captured during a call: kept for the caller and passed on.
#include "platform/outside/ErrorCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using outside::LinesWithPrefix;
using outside::StandardErrorCapture;

// Captures one after another, as a process making writer controls has them: each keeps what was
// written during it, and ends once.
TEST(StandardErrorCapture, KeepsWhatWasWrittenDuringIt)
{
    for (int i = 0; i < 100; ++i) {
        StandardErrorCapture capture;
        std::fprintf(stderr, "aspi: drive %d left out\nother line\n", i);
        const std::string text = capture.finish();
        ASSERT_EQ(LinesWithPrefix(text, "aspi: "), "drive " + std::to_string(i) + " left out") << text;
        EXPECT_EQ(capture.finish(), "");
    }
    StandardErrorCapture quiet;
    EXPECT_EQ(quiet.finish(), "");
}
