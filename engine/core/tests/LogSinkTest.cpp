/*
 * Checks that log calls and captured diagnostics reach the sink of the calling thread as separate,
 * formatted lines.
 */
#include "engine/core/Log.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using testing_support::LogCapture;

TEST(LogSink, FormatsAndDeliversToTheThreadsSink)
{
    LogCapture log;
    EXPECT_EQ(logMessage(logWARN, "Toc::check", "Track %d is short.", 3), logWARN);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].where, "Toc::check");
    EXPECT_EQ(log.lines[0].text, "Track 3 is short.");
}

TEST(LogSink, CapturedDiagnosticsBecomeDumpLines)
{
    LogCapture log;
    captureOutput(1, nullptr);
    diagPrintf("a\r\nb");
    // The header takes its label from this closing call, as the opening one passed null. CR LF
    // counts as one break, so no empty line appears between "a" and "b".
    captureOutput(0, "cueParser");
    ASSERT_EQ(log.lines.size(), 3u) << log.dump();
    EXPECT_EQ(log.lines[0].text, "cueParser: Dump of 'stderr'");
    EXPECT_EQ(log.lines[1].text, "a");
    EXPECT_EQ(log.lines[2].text, "b");
}
