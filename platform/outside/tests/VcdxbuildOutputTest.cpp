/*
 * Feeds sample vcdxbuild output and VCD XML to the functions of VcdxbuildOutput.h and checks what
 * comes back. Lines go through a parser that yields an event or nothing, and hand-made progress
 * events go through ImagerProgress, which turns them into one overall percentage. Log texts are
 * also judged for what they mean for the movies, and the XML tests check entity decoding and the
 * listing of items. The parser and the progress object both keep state between calls, so the order
 * of calls within a test matters.
 */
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
        // A fresh parser for each case, so an element left open by one line cannot swallow the
        // next case's text.
        VcdxbuildOutputParser parser;
        auto e = parser.outputLine(c.line);
        // The fatal form is needed here: the checks below dereference the event, and an empty one
        // must end the test first.
        ASSERT_TRUE(e) << c.line;
        EXPECT_EQ(e->type, VcdxbuildEvent::Type::Log) << c.line;
        EXPECT_EQ(e->kind, c.kind) << c.line;
        EXPECT_EQ(e->text, c.text) << c.line;
    }
    VcdxbuildOutputParser parser;
    // An empty line yields no event, whereas an empty log element in the table above still yields
    // one with an empty text.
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
    // The position may exceed the size (1059 of 909): the parser hands it on as it stands, and
    // capping is left to ImagerProgress. With no id attribute the id stays empty.
    auto write = parser.outputLine("<progress operation=\"write\" position=\"1059\" size=\"909\" />");
    ASSERT_TRUE(write);
    EXPECT_EQ(write->operation, "write");
    EXPECT_EQ(write->id, "");
    EXPECT_EQ(write->position, 1059);
}

TEST(VcdxbuildOutput, ALogTextOverSeveralLinesIsOneMessage)
{
    VcdxbuildOutputParser parser;
    // An opening tag without its end yields nothing yet. The parser holds the level and the text
    // until a line brings the closing tag, then joins the pieces with newlines.
    EXPECT_FALSE(parser.outputLine("<log level=\"error\">first"));
    EXPECT_FALSE(parser.outputLine("second"));
    auto e = parser.outputLine("third</log>");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, kImagerError);
    EXPECT_EQ(e->text, "first\nsecond\nthird");
    // The held text must be gone once its message was returned, otherwise "first" to "third" would
    // turn up again in this one.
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
    // A line with only the caret that marks a column carries no message, so it is dropped like an
    // empty one.
    EXPECT_FALSE(parser.errorLine("                 ^"));
    EXPECT_FALSE(parser.errorLine(""));
    // The stream alone does not decide the kind: this line arrives on the error stream too, but
    // its wording makes it a warning. The text is not checked here.
    auto w = parser.errorLine("I/O warning : failed to load external entity \"x.xml\"");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->kind, kImagerWarning);
}

TEST(VcdxbuildOutput, DecodesEntitiesAndKeepsWhatIsNotOne)
{
    EXPECT_EQ(DecodeXmlText("&lt;a&gt; &amp;&quot;&apos;"), "<a> &\"'");
    // Character references become UTF-8: decimal 65 is A, hex 42 is B, and hex e9 lies above 7F,
    // so it takes two bytes, C3 A9.
    EXPECT_EQ(DecodeXmlText("&#65;&#x42;&#xe9;"), "AB\xC3\xA9");
    // Whatever cannot be decoded stays as written: a bare ampersand, an unknown name, bad hex
    // digits, and the reference to character 0, which would put a NUL into the text.
    EXPECT_EQ(DecodeXmlText("a & b &unknown; &#xZZ; &#0; &"), "a & b &unknown; &#xZZ; &#0; &");
}

TEST(VcdxbuildOutput, CountsTheItemsToScanOutsideComments)
{
    // Three items count: s.mpg, a.mpg and b.mpg. The commented-out one must not, nor the enclosing
    // segment-items and sequence-items, whose names merely begin like an item's. The last item has
    // a line break right after its tag name and still counts.
    const char* xml = "<videocd>\r\n<!-- <sequence-item src=\"x\"/> -->\r\n"
                      "<segment-items><segment-item src=\"s.mpg\" id=\"seg1-still\"/></segment-items>\r\n"
                      "<sequence-items>\r\n<sequence-item src=\"a.mpg\" id=\"seq1-movie\"/>\r\n"
                      "<sequence-item\r\n src=\"b.mpg\" id=\"seq2-movie\"/></sequence-items></videocd>";
    EXPECT_EQ(CountVcdItems(xml), 3);
    EXPECT_EQ(CountVcdItems(""), 0);
    // What each names, with its entities and character references decoded.
    const auto items = VcdItems("<sequence-item\nsrc=\"/V&#xE9;/a &amp; b.mpg\" id=\"seq1-movie\"/>"
                                "<segment-item id=\"s\" src=\"s.mpg\"/>");
    // Fatal because the lines below index the vector. Items come in document order, and src and id
    // are found whichever comes first.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].src, "/V\xC3\xA9/a & b.mpg");
    EXPECT_EQ(items[0].id, "seq1-movie");
    EXPECT_FALSE(items[0].segment);
    EXPECT_EQ(items[1].src, "s.mpg");
    EXPECT_TRUE(items[1].segment);
}

TEST(VcdxbuildOutput, TextsAreJudgedByWhatTheyMeanForTheMovies)
{
    using C = ImagerConcern;
    // The two answers are independent: the padding warning is about a movie yet raises no concern,
    // while a failed character constraint is Quiet and not about one.
    struct Case {
        int kind;
        const char* text;
        C concern;
        bool aboutMovie;
    } cases[] = {
        { kImagerWarning,
            "bad packet at packet #661 (stream byte offset 1536164) -- remaining 1935892 bytes of stream "
            "will be "
            "ignored",
            C::ContentLost, true },
        { kImagerWarning, "invalid mpeg packet found at packet# 12 -- please fix this mpeg file!",
            C::ContentLost, true },
        { kImagerWarning, "audio stream #0 has sampling frequency 48000 Hz (should be 44100 Hz)",
            C::NotCompliant, true },
        { kImagerWarning, "audio stream #0 has bitrate 128 kbps (should be 224 kbps for this vcd type)",
            C::NotCompliant, true },
        { kImagerStatus, "writing track 2, MPEG1, NTSC UNKNOWN (640x480/25.00fps), audio[0]: l2/48.0kHz ...",
            C::NotCompliant, true },
        { kImagerStatus, "writing track 2, MPEG1, NTSC SIF (352x240/29.97fps), audio[0]: l2/44.1kHz ...",
            C::None, false },
        { kImagerWarning, "string 'Brovak Software' fails a-character constraint (pos = 1)", C::Quiet,
            false },
        { kImagerWarning, "string 'my label' fails d-character constraint (pos = 0)", C::Quiet, false },
        { kImagerWarning, "mpeg stream will be padded on the fly -- hope that's ok for you!", C::None, true },
        { kImagerWarning, "Volume label too long, will be truncated", C::None, false },
        { kImagerError, "input mpeg stream has been deemed invalid -- aborting", C::None, true },
        { kImagerError, "could not stat() file `x.mpg': No such file or directory", C::None, false },
        { kImagerDebug, "bad packet ... will be ignored", C::None, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The kind counts as well as the text: "bad packet" wording means lost content in a
        // warning but nothing in a debug line, and a status line raises a concern only when its
        // video format is UNKNOWN.
        const ImagerRemark r = JudgeImagerText(c.kind, c.text);
        EXPECT_EQ(r.concern, c.concern);
        EXPECT_EQ(r.aboutMovie, c.aboutMovie);
    }
    EXPECT_EQ(WrittenTrack("writing track 12, MPEG2, PAL ..."), 12);
    // The ISO9660 track holds no movie, so it gives 0 although the line names track 1.
    EXPECT_EQ(WrittenTrack("writing track 1 (ISO9660)..."), 0);
    // The result runs from the TV norm to the closing parenthesis, without the audio part; a
    // recognised format such as SIF gives an empty string.
    EXPECT_EQ(UnknownVideoFormat("writing track 3, MPEG1, PAL UNKNOWN (704x576/25.00fps), audio[0]: x"),
        "PAL UNKNOWN (704x576/25.00fps)");
    EXPECT_EQ(UnknownVideoFormat("writing track 3, MPEG1, NTSC SIF (352x240/29.97fps)"), "");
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
    // Builds on the scan lambda, hence the capture, and then overwrites the operation; the id
    // stays empty, as in a parsed write line.
    auto write = [&](long long pos, long long size) {
        VcdxbuildEvent e = scan("", pos, size);
        e.operation = "write";
        return e;
    };
    // Scanning fills the first 50 percent, shared equally by the items, and writing the second.
    // With two items each is worth 25, so half of the first gives 12.5, cut to 12.
    ImagerProgress p(2);
    EXPECT_EQ(p.update(scan("sequence-00", 0, 100)), 0);
    EXPECT_EQ(p.update(scan("sequence-00", 50, 100)), 12);
    EXPECT_EQ(p.update(scan("sequence-00", 100, 100)), 25);
    // A new id moves on to the next item: 25 for the finished one plus 0 of 200.
    EXPECT_EQ(p.update(scan("sequence-01", 0, 200)), 25);
    EXPECT_EQ(p.update(scan("sequence-01", 200, 200)), 50);
    EXPECT_EQ(p.update(write(0, 900)), 50);
    // Half written gives 50 + 450 * 50 / 900 = 75. The next call alone would give 66, but the
    // highest value so far is kept.
    EXPECT_EQ(p.update(write(450, 900)), 75);
    EXPECT_EQ(p.update(write(300, 900)), 75); // never back
    EXPECT_EQ(p.update(write(1059, 900)), 100); // vcdxbuild counts the lead-out gap past its size
    // A size of 0 allows no division; the value reached before is returned.
    EXPECT_EQ(p.update(write(0, 0)), 100);

    ImagerProgress unknownCount(0); // more items than counted: stays below the write half
    // With a count of 0 the first finished item already fills the whole scan half; the second id
    // must not push the value past 50, which belongs to writing.
    EXPECT_EQ(unknownCount.update(scan("a", 100, 100)), 50);
    EXPECT_EQ(unknownCount.update(scan("b", 50, 100)), 50);
}
