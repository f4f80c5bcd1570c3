#include "platform/outside/ChildProcess.h"
#include "platform/outside/HtmlHelp.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

using outside::HelpTopicFile;

TEST(HtmlHelp, MapsAHelpTopicToTheFileInTheHelpFolder)
{
    struct Case {
        const char* topic;
        const char* file;
    } cases[] = {
        { "/opt/morvell/MorvellHelp.chm::/overview/overview.htm", "/opt/morvell/MorvellHelp/overview/overview.htm" },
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
    auto previous = outside::SetDesktopOpener({ "/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", record });

    EXPECT_EQ(HtmlHelp(nullptr, (dir.path().string() + "/MorvellHelp.chm::/overview/overview.htm").c_str(),
                  HH_DISPLAY_TOPIC, 0),
        nullptr);
    EXPECT_EQ(outside::WaitForDetachedChildren(), 1);
    EXPECT_EQ(testing_support::TempDir::read(record), topic);

    // Nothing to open: no handler runs.
    HtmlHelp(nullptr, (dir.path().string() + "/MorvellHelp.chm::/overview/missing.htm").c_str(), HH_DISPLAY_TOPIC, 0);
    HtmlHelp(nullptr, (dir.path().string() + "/OtherHelp.chm::/overview/overview.htm").c_str(), HH_DISPLAY_TOPIC, 0);
    EXPECT_EQ(outside::WaitForDetachedChildren(), 0);
    outside::SetDesktopOpener(previous);
}

TEST(HtmlHelp, TheBurnersHelpHasTheTopicItOpens)
{
    std::string topic = HelpTopicFile(testing_support::sourcePath("resources/morvell/help/MorvellHelp.chm")
        + "::/overview/overview.htm");
    std::string page = testing_support::TempDir::read(topic);
    EXPECT_NE(page.find("<title>Morvell Help</title>"), std::string::npos) << topic;
}
