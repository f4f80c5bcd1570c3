/*
 * Follows a help address from its "book.chm::/page" form to a page on disk, and from there to the
 * desktop program that opens it. HelpTopicFile does the mapping; HtmlHelp uses the opener set by
 * SetDesktopOpener and reports failures in message boxes. The tests put shell commands in the
 * opener's place, collect the boxes with ScriptedMessageBoxes, and put the previous opener back at
 * the end.
 */
#include "platform/outside/HtmlHelp.h"
#include "platform/outside/ChildProcess.h"
#include "platform/win/MessageBox.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

using outside::HelpTopicFile;

TEST(HtmlHelp, MapsAHelpTopicToTheFileInTheHelpFolder)
{
    // The book's name without ".chm" becomes the folder. The extension matches in either case, the
    // slash after "::" may be missing, and a window name after ">" is dropped. An address without
    // a page, or whose book is not a .chm, gives an empty string.
    struct Case {
        const char* topic;
        const char* file;
    } cases[] = {
        { "/opt/morvell/MorvellHelp.chm::/overview/overview.htm",
            "/opt/morvell/MorvellHelp/overview/overview.htm" },
        { "/opt/x/TESSALYHELP.CHM::overview/overview.htm>main", "/opt/x/TESSALYHELP/overview/overview.htm" },
        { "cantrelHelp.chm::/a.htm", "cantrelHelp/a.htm" },
        { "/opt/x/MorvellHelp.chm", "" },
        { "/opt/x/MorvellHelp.chm::/", "" },
        { "/opt/x/notes.txt::/a.htm", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpTopicFile(c.topic), c.file) << c.topic;
}

TEST(HtmlHelp, OpensAnExistingTopicWithTheDesktopHandler)
{
    testing_support::TempDir dir;
    std::string topic = dir.write("MorvellHelp/overview/overview.htm", "<html></html>");
    std::string record = dir.file("opened.txt");
    // The topic's path is added after these words, so the shell sees the record file as $0 and the
    // topic as $1. Printing without a newline lets the file equal the path exactly.
    auto previous = outside::SetDesktopOpener({ "/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", record });
    platform::ScriptedMessageBoxes boxes;

    EXPECT_EQ(HtmlHelp(nullptr, (dir.path().string() + "/MorvellHelp.chm::/overview/overview.htm").c_str(),
                  HH_DISPLAY_TOPIC, 0),
        nullptr);
    EXPECT_EQ(testing_support::TempDir::read(record), topic); // the handler has run
    EXPECT_TRUE(boxes.boxes().empty());

    outside::SetDesktopOpener(previous);
}

TEST(HtmlHelp, AMissingTopicOrHandlerIsReportedInABox)
{
    testing_support::TempDir dir;
    dir.write("MorvellHelp/overview/overview.htm", "<html></html>");
    auto previous = outside::SetDesktopOpener({ "outside-test-no-such-opener" });
    platform::ScriptedMessageBoxes boxes;

    // First a missing page in an existing book folder, then a book with no folder at all; both
    // must stop before the opener is tried.
    for (const char* topic :
        { "/MorvellHelp.chm::/overview/missing.htm", "/OtherHelp.chm::/overview/overview.htm" })
        HtmlHelp(nullptr, (dir.path().string() + topic).c_str(), HH_DISPLAY_TOPIC, 0);
    // This page exists, so the failure is the opener's: the program cannot be started.
    HtmlHelp(nullptr, (dir.path().string() + "/MorvellHelp.chm::/overview/overview.htm").c_str(),
        HH_DISPLAY_TOPIC, 0);
    // A desktop without a program for web pages: xdg-open ends with status 3.
    outside::SetDesktopOpener({ "/bin/sh", "-c", "exit 3", "xdg-open" });
    HtmlHelp(nullptr, (dir.path().string() + "/MorvellHelp.chm::/overview/overview.htm").c_str(),
        HH_DISPLAY_TOPIC, 0);
    // Nothing is left to reap, not even the handler that ran and ended with status 3.
    EXPECT_EQ(outside::WaitForDetachedChildren(), 0);

    auto shown = boxes.boxes();
    // One box for each of the four calls, in call order, which the indexes below rely on.
    ASSERT_EQ(shown.size(), 4u);
    // The box names the opener's first word, here /bin/sh.
    EXPECT_EQ(shown[3].text,
        "The help topic could not be opened:\n" + dir.file("MorvellHelp/overview/overview.htm")
            + "\n\n/bin/sh found no program that opens it");
    EXPECT_EQ(
        shown[0].text, "The help topic could not be found:\n" + dir.file("MorvellHelp/overview/missing.htm"));
    EXPECT_EQ(
        shown[1].text, "The help topic could not be found:\n" + dir.file("OtherHelp/overview/overview.htm"));
    EXPECT_NE(shown[2].text.find("could not be opened"), std::string::npos) << shown[2].text;
    EXPECT_NE(shown[2].text.find("outside-test-no-such-opener"), std::string::npos) << shown[2].text;
    for (const auto& b : shown) {
        EXPECT_EQ(b.caption, "Help");
        EXPECT_EQ(b.type, MB_OK | MB_ICONWARNING);
    }
    outside::SetDesktopOpener(previous);
}

TEST(HtmlHelp, TheBurnersHelpHasTheTopicItOpens)
{
    // Checks the real help pages rather than made-up ones: the address maps to
    // MorvellHelp/overview/overview.htm beside the named .chm, and the title shows it is the
    // expected page.
    std::string topic = HelpTopicFile(
        testing_support::sourcePath("resources/morvell/help/MorvellHelp.chm") + "::/overview/overview.htm");
    std::string page = testing_support::TempDir::read(topic);
    EXPECT_NE(page.find("<title>Morvell Help</title>"), std::string::npos) << topic;
}
