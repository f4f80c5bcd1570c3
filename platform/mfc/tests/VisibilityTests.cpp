// Showing and hiding top-level windows: the program sees each change at once, the window system
// only the state at the end of the pass of the event loop, so a window hidden and shown again
// at once is never withdrawn from the window manager.
#include "testing/gui/GuiSupport.h"

#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

namespace
{

class HideCounter : public QObject
{
public:
    int hides = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

TEST(Visibility, AHideUndoneInTheSamePassNeverReachesTheWindowSystem)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0), "Shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
        200, 100, nullptr, nullptr));
    QWidget* q = gui_test::widget(&top);
    gui_test::pump();
    ASSERT_TRUE(q->isVisible());
    HideCounter counter;
    q->installEventFilter(&counter);

    struct Case {
        const char* what;
        bool viaSetWindowPos;
    } cases[] = { { "ShowWindow", false }, { "SetWindowPos", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.viaSetWindowPos)
            top.SetWindowPos(nullptr, 20, 20, 220, 120, SWP_NOZORDER | SWP_HIDEWINDOW);
        else
            top.ShowWindow(SW_HIDE);
        EXPECT_FALSE(top.IsWindowVisible()); // the program sees the hide at once
        top.ShowWindow(SW_SHOWNORMAL);
        EXPECT_TRUE(top.IsWindowVisible());
        gui_test::pump();
        EXPECT_EQ(counter.hides, 0);
        EXPECT_TRUE(q->isVisible());
    }

    // A hide that stands reaches the window system (at the end of the pass; later where the
    // window system answers late).
    top.ShowWindow(SW_HIDE);
    EXPECT_TRUE(gui_test::pumpUntil([&] { return counter.hides == 1; }));
    EXPECT_FALSE(q->isVisible());
    top.ShowWindow(SW_SHOW);
    EXPECT_TRUE(gui_test::pumpUntil([&] { return q->isVisible(); }));
    q->removeEventFilter(&counter);
    top.DestroyWindow();
}

} // namespace
