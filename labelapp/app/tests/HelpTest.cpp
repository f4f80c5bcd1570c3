// Help > Contents, Tech Support and HomePage: the shipped links lead to the help pages beside
// the program, a missing link is said, and tips, About and Help work from a program folder
// whose path is longer than the original platform's paths.
#include "controls/HyperlinkStatic.h"
#include "labelapp/app/AboutDlg.h"
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "labelapp/tips/TipDlg.h"
#include "labelapp/view/ZelvaneView.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "resources/zelvane/resource.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using zelvane_test::Zelvane;
namespace fs = std::filesystem;

namespace
{

class HelpView : public CZelvaneView
{
public:
    using CZelvaneView::HelpLinkTarget;
    using CZelvaneView::OnHelpLink;
};

class RecordingLauncher : public CHyperlinkStatic::Launcher
{
public:
    UINT ShellOpen(const std::string& url, int) override
    {
        opened.push_back(url);
        return 42;
    }
    UINT Run(const std::vector<std::string>&, int) override { return 2; }
    std::vector<std::string> opened;
};

} // namespace

TEST(ZelvaneHelp, TheShippedLinksLeadToTheHelpPagesBesideTheProgram)
{
    const std::string folder = std::string(SUITE_BINARY_DIR) + "/labelapp/";
    const std::string ini = folder + "zelvanesupport.ini";
    auto value = [&](const char* key) {
        char text[256] = "";
        GetPrivateProfileString("support", key, "", text, sizeof text, ini.c_str());
        return std::string(text);
    };
    EXPECT_EQ(value("title"), "Zelvane Version 1.0");
    // Named relative to the program's folder: a copy of the folder keeps its links.
    for (const char* key : { "help", "homepage", "mailto" }) {
        const std::string link = value(key);
        ASSERT_FALSE(link.empty()) << key;
        EXPECT_NE(link[0], '/') << key << "=" << link;
        EXPECT_EQ(link.find(SUITE_BINARY_DIR), std::string::npos) << key << "=" << link;
        EXPECT_TRUE(fs::is_regular_file(folder + link)) << key << "=" << link;
    }
}

// F1, shown in the Help menu beside Contents, opens the contents.
TEST_F(Zelvane, F1OpensTheContents)
{
    start();
    RecordingLauncher launcher;
    CHyperlinkStatic::Launcher* previous = CHyperlinkStatic::SetLauncher(&launcher);
    MSG key {};
    key.hwnd = frame()->GetActiveView()->m_hWnd;
    key.message = WM_KEYDOWN;
    key.wParam = VK_F1;
    EXPECT_TRUE(app_.PreTranslateMessage(&key));
    QCoreApplication::processEvents();
    CHyperlinkStatic::SetLauncher(previous);
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], platform::ProgramFolder() + "ZelvaneHelp/overview/overview.htm");
}

// Run by the next test from a folder with a long name.
TEST_F(Zelvane, DISABLED_TipsAboutAndHelpInTheLongFolder)
{
    platform::ScriptedMessageBoxes boxes;
    RecordingLauncher launcher;
    CHyperlinkStatic::Launcher* previous = CHyperlinkStatic::SetLauncher(&launcher);
    CTipDlg tip(nullptr);
    std::printf("title=%s\ntip=%s", (LPCTSTR)ReadSupportLink("title"), (LPCTSTR)tip.m_strTip);
    auto* view = new HelpView;
    for (UINT id : { ID_HELP_CONTENTS, ID_HELP_TECH_SUPPORT, ID_HELP_HOMEPAGE })
        view->OnHelpLink(id);
    delete view;
    // The About box's home page link, clicked.
    CZelvaneAboutDlg about;
    if (about.Create(IDD_ABOUTBOX)) {
        about.SendMessage(
            WM_COMMAND, MAKEWPARAM(IDC_ABOUT_HOMEPAGE, STN_CLICKED), (LPARAM)about.m_linkHome.m_hWnd);
        about.DestroyWindow();
    }
    CHyperlinkStatic::SetLauncher(previous);
    for (const std::string& url : launcher.opened)
        std::printf("opened=%s\n", url.c_str());
    for (const auto& box : boxes.boxes())
        std::printf("box=%s\n", box.text.c_str());
}

TEST(ZelvaneHelp, TipsAboutAndHelpWorkFromALongProgramFolder)
{
    // This test program, linked into a folder of 400 bytes beside itself, with the files the
    // program ships: a title, a help file, a home page named relative to the program, no
    // support address.
    const std::string top = platform::ProgramFolder() + "long-folder-" + std::to_string(getpid());
    std::string folder = top;
    while (folder.size() < 400)
        folder += "/" + std::string(60, 'z');
    fs::create_directories(folder + "/ZelvaneHelp");
    const std::string copy = folder + "/labelapp_app_tests";
    std::error_code ec;
    fs::create_hard_link(platform::ProgramPath(), copy, ec);
    if (ec)
        fs::copy_file(platform::ProgramPath(), copy);
    std::ofstream(folder + "/zelvanesupport.ini")
        << "[support]\ntitle=Long Folder Zelvane\nhomepage=ZelvaneHelp/home.htm\nmailto=\n"
           "help=ZelvaneHelp/index.htm\n";
    std::ofstream(folder + "/tips.txt") << "The first tip.\n";
    std::ofstream(folder + "/ZelvaneHelp/index.htm") << "<p>help</p>\n";
    std::ofstream(folder + "/ZelvaneHelp/home.htm") << "<p>home</p>\n";

    const std::string command = "ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen '" + copy
        + "' --gtest_also_run_disabled_tests --gtest_filter=Zelvane.DISABLED_TipsAboutAndHelpInTheLongFolder";
    std::string said;
    if (std::FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
            said.append(buffer, n);
        pclose(out);
    }
    fs::remove_all(top);
    EXPECT_NE(said.find("title=Long Folder Zelvane\n"), std::string::npos) << said;
    EXPECT_NE(said.find("tip=The first tip.\n"), std::string::npos) << said;
    EXPECT_NE(said.find("opened=" + folder + "/ZelvaneHelp/index.htm\n"), std::string::npos) << said;
    // The home page from the Help menu and from the About box: the copy's own page.
    const std::string home = "opened=" + folder + "/ZelvaneHelp/home.htm\n";
    const size_t first = said.find(home);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_NE(said.find(home, first + 1), std::string::npos) << said;
    // The empty link opens nothing and says so.
    EXPECT_NE(said.find("box=No technical support address is given in \"zelvanesupport.ini\" beside the "
                        "program.\n"),
        std::string::npos)
        << said;
}
