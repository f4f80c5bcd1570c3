// Long work of a dialog: the work runs on another thread while the dialog's thread handles its
// messages with the dialog disabled; commands taken in turn wait for the work and for the
// command under way, and run after in the order they came.
#include "controls/LongWork.h"
#include "controls/tests/TestDialog.h"
#include "testing/gui/Pump.h"

#include <vector>

namespace
{

constexpr UINT kRunQueued = WM_APP + 7;
// A command arriving, numbered by its lParam.
constexpr UINT kCommand = WM_APP + 8;

class LongWorkDialog : public controls_test::ComponentsDialog
{
public:
    CLongWork work { *this, kRunQueued };
    std::vector<int> ran;
    // Whether the dialog took input when each command arrived.
    std::vector<bool> enabled;

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == kRunQueued) {
            work.RunQueued();
            return 0;
        }
        if (message == kCommand) {
            const int number = int(l);
            enabled.push_back(IsWindowEnabled() != FALSE);
            work.RunInTurn([this, number] { ran.push_back(number); });
            return 0;
        }
        return ComponentsDialog::WindowProc(message, w, l);
    }
};

} // namespace

TEST(LongWork, CommandsArrivingMeanwhileRunAfterInTheOrderTheyCame)
{
    LongWorkDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_COMPONENTS));
    dlg.work.RunInTurn([&] {
        dlg.ran.push_back(1);
        dlg.work.Run([&] {
            // Answered by the dialog's thread while the work runs.
            ::SendMessage(dlg.m_hWnd, kCommand, 0, 2);
            ::SendMessage(dlg.m_hWnd, kCommand, 0, 3);
        });
        EXPECT_FALSE(dlg.work.Running());
        EXPECT_EQ(dlg.ran, std::vector<int> { 1 });
    });
    EXPECT_EQ(dlg.enabled, (std::vector<bool> { false, false }));
    EXPECT_TRUE(dlg.IsWindowEnabled());
    // Before the waiting commands' turn is handled: behind them.
    dlg.SendMessage(kCommand, 0, 4);
    EXPECT_TRUE(gui_test::pumpUntil([&] { return dlg.ran.size() == 4; }));
    EXPECT_EQ(dlg.ran, (std::vector<int> { 1, 2, 3, 4 }));
    dlg.DestroyWindow();
}
