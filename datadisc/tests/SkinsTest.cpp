// The skin choices: the kit's calls in their order, for the main dialog, its icon buttons and
// an open File Explorer.
#include "datadisc/TessalyApp.h"
#include "datadisc/tests/TessalyHarness.h"
#include "platform/outside/skin/SkinKit.h"
#include "platform/outside/skin/SkinTesting.h"

using datadisc_test::Harness;
using Calls = std::vector<std::string>;

namespace
{

// The calls that name a window: function and the window's control id (0: a top-level window).
std::vector<std::pair<std::string, int>> windowCalls(const skin_testing::SkinCallRecorder& recorder)
{
    std::vector<std::pair<std::string, int>> out;
    for (const auto& call : recorder.calls())
        if (call.window)
            out.push_back({ call.function,
                ::GetWindowLong(call.window, GWL_STYLE) & WS_CHILD ? ::GetDlgCtrlID(call.window) : 0 });
    return out;
}

} // namespace

TEST(TessalySkins, ChoosingASkinSkinsTheDialogsAndKeepsTheButtonsOut)
{
    SkinKitInit(nullptr);
    {
        Harness h;
        h.press(IDC_ADD_FILES);
        skin_testing::SkinCallRecorder recorder;
        h.command(ID_SKIN_KROMO);
        EXPECT_EQ(h.dlg.Skin(), 3);
        const Calls functions = recorder.functions();
        ASSERT_GE(functions.size(), 5u);
        EXPECT_EQ(Calls(functions.begin(), functions.begin() + 5),
            (Calls { "SkinLoadFile", "SkinApplyToAllDialogs", "SkinApplyToWindow", "SkinApplyToWindow",
                "SkinRemoveFromWindow" }));
        const auto windows = windowCalls(recorder);
        EXPECT_EQ(windows[0], (std::pair<std::string, int> { "SkinApplyToWindow", 0 })); // the main dialog
        EXPECT_EQ(windows[1], (std::pair<std::string, int> { "SkinApplyToWindow", 0 })); // the File Explorer
        // The explorer's Up and View buttons, then the ten buttons of the main dialog.
        std::vector<int> removed;
        for (const auto& [function, id] : windows)
            if (function == "SkinRemoveFromWindow")
                removed.push_back(id);
        EXPECT_EQ(removed,
            (std::vector<int> { IDC_EXPLORER_UP, IDC_VIEW_BUTTON, IDC_NEW_FOLDER, IDC_DELETE, IDC_UP_FOLDER,
                IDC_ADD_FILES, IDC_BURN, IDC_ERASE, IDC_SKIN, IDC_HELP_BUTTON, IDC_ABOUT, IDC_ISO }));

        recorder.clear();
        h.command(ID_SKIN_NONE);
        EXPECT_EQ(h.dlg.Skin(), 0);
        const Calls none = recorder.functions();
        ASSERT_GE(none.size(), 3u);
        EXPECT_EQ(Calls(none.begin(), none.begin() + 3),
            (Calls { "SkinRemoveFromAllDialogs", "SkinRemoveFromWindow", "SkinRemoveFromWindow" }));
    }
    SkinKitExit();
}
