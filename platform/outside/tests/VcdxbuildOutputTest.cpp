#include "platform/outside/VcdxbuildOutput.h"

#include <gtest/gtest.h>

using namespace outside;

TEST(VcdxbuildOutput, LogLinesBecomeTextsOfTheirKind)
{
    struct Case {
        const char* line;
        int kind;
        const char* text;
    } cases[] = {
        { "<log level=\"information\">writing track 2, MPEG1, NTSC SIF ...</log>", kImagerStatus,
            "writing track 2, MPEG1, NTSC SIF ..." },
        { "<log level=\"debug\">sequence count 2</log>", kImagerDebug, "sequence count 2" },
        { "<log level=\"warning\">file `a&amp;b.bin' exist already</log>", kImagerWarning,
            "file `a&b.bin' exist already" },
        { "<log level=\"error\">could not stat() file `&lt;x&gt;': No such file</log>", kImagerError,
            "could not stat() file `<x>': No such file" },
        { "<log level=\"assert\">broken</log>", kImagerAssert, "broken" },
        { "  <log level=\"information\"></log>", kImagerStatus, "" },
        { "++ WARN: string 'x' fails a-character constraint (pos = 0)", kImagerWarning,
            "string 'x' fails a-character constraint (pos = 0)" },
        { "**ERROR: cannot open", kImagerError, "cannot open" },
        { "something else", kImagerDebug, "something else" },
    };
    for (const auto& c : cases) {
        VcdxbuildOutputParser parser;
        auto e = parser.outputLine(c.line);
        ASSERT_TRUE(e) << c.line;
        EXPECT_EQ(e->type, VcdxbuildEvent::Type::Log) << c.line;
        EXPECT_EQ(e->kind, c.kind) << c.line;
        EXPECT_EQ(e->text, c.text) << c.line;
    }
    VcdxbuildOutputParser parser;
    EXPECT_FALSE(parser.outputLine(""));
}

TEST(VcdxbuildOutput, ProgressLinesCarryOperationItemAndPosition)
{
    VcdxbuildOutputParser parser;
    auto scan = parser.outputLine(
        "<progress operation=\"scan\" id=\"sequence-00\" position=\"2324\" size=\"171976\" />");
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->type, VcdxbuildEvent::Type::Progress);
    EXPECT_EQ(scan->operation, "scan");
    EXPECT_EQ(scan->id, "sequence-00");
    EXPECT_EQ(scan->position, 2324);
    EXPECT_EQ(scan->size, 171976);
    auto write = parser.outputLine("<progress operation=\"write\" position=\"1059\" size=\"909\" />");
    ASSERT_TRUE(write);
    EXPECT_EQ(write->operation, "write");
    EXPECT_EQ(write->id, "");
    EXPECT_EQ(write->position, 1059);
}

TEST(VcdxbuildOutput, ALogTextOverSeveralLinesIsOneMessage)
{
    VcdxbuildOutputParser parser;
    EXPECT_FALSE(parser.outputLine("<log level=\"error\">first"));
    EXPECT_FALSE(parser.outputLine("second"));
    auto e = parser.outputLine("third</log>");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, kImagerError);
    EXPECT_EQ(e->text, "first\nsecond\nthird");
    auto next = parser.outputLine("<log level=\"information\">after</log>");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text, "after");
}

TEST(VcdxbuildOutput, ErrorStreamLinesAreErrorsExceptCaretsAndWarnings)
{
    VcdxbuildOutputParser parser;
    auto e = parser.errorLine("broken.xml:3: parser error : Premature end of data in tag info line 2");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, kImagerError);
    EXPECT_EQ(e->text, "broken.xml:3: parser error : Premature end of data in tag info line 2");
    EXPECT_FALSE(parser.errorLine("                 ^"));
    EXPECT_FALSE(parser.errorLine(""));
    auto w = parser.errorLine("I/O warning : failed to load external entity \"x.xml\"");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->kind, kImagerWarning);
}

TEST(VcdxbuildOutput, DecodesEntitiesAndKeepsWhatIsNotOne)
{
    EXPECT_EQ(DecodeXmlText("&lt;a&gt; &amp;&quot;&apos;"), "<a> &\"'");
    EXPECT_EQ(DecodeXmlText("&#65;&#x42;&#xe9;"), "AB\xC3\xA9");
    EXPECT_EQ(DecodeXmlText("a & b &unknown; &#xZZ; &#0; &"), "a & b &unknown; &#xZZ; &#0; &");
}

TEST(VcdxbuildOutput, CountsTheItemsToScanOutsideComments)
{
    const char* xml = "<videocd>\r\n<!-- <sequence-item src=\"x\"/> -->\r\n"
                      "<segment-items><segment-item src=\"s.mpg\" id=\"seg1-still\"/></segment-items>\r\n"
                      "<sequence-items>\r\n<sequence-item src=\"a.mpg\" id=\"seq1-movie\"/>\r\n"
                      "<sequence-item\r\n src=\"b.mpg\" id=\"seq2-movie\"/></sequence-items></videocd>";
    EXPECT_EQ(CountVcdItems(xml), 3);
    EXPECT_EQ(CountVcdItems(""), 0);
}

TEST(VcdxbuildOutput, OverallProgressClimbsThroughScanAndWriteWithoutGoingBack)
{
    auto scan = [](const char* id, long long pos, long long size) {
        VcdxbuildEvent e;
        e.type = VcdxbuildEvent::Type::Progress;
        e.operation = "scan";
        e.id = id;
        e.position = pos;
        e.size = size;
        return e;
    };
    auto write = [&](long long pos, long long size) {
        VcdxbuildEvent e = scan("", pos, size);
        e.operation = "write";
        return e;
    };
    ImagerProgress p(2);
    EXPECT_EQ(p.update(scan("sequence-00", 0, 100)), 0);
    EXPECT_EQ(p.update(scan("sequence-00", 50, 100)), 12);
    EXPECT_EQ(p.update(scan("sequence-00", 100, 100)), 25);
    EXPECT_EQ(p.update(scan("sequence-01", 0, 200)), 25);
    EXPECT_EQ(p.update(scan("sequence-01", 200, 200)), 50);
    EXPECT_EQ(p.update(write(0, 900)), 50);
    EXPECT_EQ(p.update(write(450, 900)), 75);
    EXPECT_EQ(p.update(write(300, 900)), 75); // never back
    EXPECT_EQ(p.update(write(1059, 900)), 100); // vcdxbuild counts the lead-out gap past its size
    EXPECT_EQ(p.update(write(0, 0)), 100);

    ImagerProgress unknownCount(0); // more items than counted: stays below the write half
    EXPECT_EQ(unknownCount.update(scan("a", 100, 100)), 50);
    EXPECT_EQ(unknownCount.update(scan("b", 50, 100)), 50);
}
