// Menus, message boxes and the common controls.
#include "platform/mfc/internal/App_p.h"
#include "platform/mfc/tests/resource.h"
#include "testing/gui/GuiSupport.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace gui_test;

namespace
{

// Drives menus, message boxes, common controls, file dialogs and shell calls through the MFC
// interface and checks both return values and the messages that reach the parent. Most
// notifications end in CHostWnd, whose handlers append a short string to this global list; a test
// clears it, acts, and compares it whole or searches it. The fixture empties the list and creates
// a fresh host window for each of its tests. Modal menus and file dialogs take their answers from
// scripts that must be set before the call, while real widgets get clicks and events from Qt.
std::vector<std::string> g_events;

// Parent window that turns messages into strings in g_events. The ids 77 and 78 in its message map
// must match those the list and tree controls are created with, or their notifications are not
// recorded.
class CHostWnd : public CWnd
{
public:
    afx_msg void OnFirst() { g_events.push_back("first"); }
    afx_msg void OnTimer(UINT_PTR id)
    {
        g_events.push_back("timer " + std::to_string(id));
        // Stopping the timer at its first tick leaves a single event, even with the 1 ms period
        // the test uses.
        KillTimer(id);
    }
    afx_msg void OnMouseLeave() { g_events.push_back("leave"); }
    afx_msg void OnDropFiles(HDROP drop)
    {
        char buf[MAX_PATH];
        // The index 0xFFFFFFFF asks for the number of files; the calls in the loop use real
        // indexes and copy one path each.
        UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            DragQueryFile(drop, i, buf, sizeof buf);
            g_events.push_back(buf);
        }
        // The handler releases the drop handle, after the last path has been copied out of it.
        DragFinish(drop);
    }
    afx_msg void OnItemChanged(NMHDR* nm, LRESULT*)
    {
        auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
        // The state is printed as a number: LVIS_FOCUSED is 1 and LVIS_SELECTED is 2, so an item
        // that gains both reads 3 and one that loses both reads 0.
        g_events.push_back("changed " + std::to_string(lv->iItem) + " " + std::to_string(lv->uNewState));
    }
    afx_msg void OnSelChanged(NMHDR* nm, LRESULT*)
    {
        auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
        // Items are told apart by the lParam given at insertion, so selecting the one inserted
        // with 2 reads "tree 2".
        g_events.push_back("tree " + std::to_string(tv->itemNew.lParam));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
ON_COMMAND(ID_CMD_FIRST, OnFirst)
ON_WM_TIMER()
ON_WM_MOUSELEAVE()
ON_WM_DROPFILES()
ON_NOTIFY(LVN_ITEMCHANGED, 77, OnItemChanged)
ON_NOTIFY(TVN_SELCHANGED, 78, OnSelChanged)
END_MESSAGE_MAP()

class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is global and outlives the fixture, so events of an earlier test have to go
        // before the new window can add its own.
        g_events.clear();
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Host window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            10, 10, 400, 300, nullptr, nullptr));
        pump();
    }
    void TearDown() override { host.DestroyWindow(); }
    CHostWnd host;
};

// A positive result places a after b, so the larger value comes first: for 10 and 12 the result is
// 2 and 12 moves ahead. The cast to int is enough for the small values used here.
int CALLBACK byParamDescending(LPARAM a, LPARAM b, LPARAM)
{
    return (int)(b - a);
}

} // namespace

TEST_F(ControlTest, TrackPopupMenuReturnsTheChosenCommand)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_POPUP));
    CMenu* popup = menu.GetSubMenu(0);
    // One choice is used up by each TrackPopupMenu call, in this order; 0 stands for a menu closed
    // without a choice.
    mfc_testing::scriptMenuChoices({ ID_CMD_SECOND, ID_CMD_GREYED, 0, ID_CMD_FIRST });
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 5, 5, &host), (BOOL)ID_CMD_SECOND);
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 5, 5, &host), 0); // greyed items cannot be chosen
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 5, 5, &host), 0); // dismissed
    // Without TPM_RETURNCMD the choice arrives as WM_COMMAND.
    EXPECT_TRUE(popup->TrackPopupMenu(0, 5, 5, &host));
    // The command need not have arrived when TrackPopupMenu returns, so messages are pumped until
    // the handler has run.
    EXPECT_TRUE(pumpUntil([] { return !g_events.empty(); }));
    EXPECT_EQ(g_events, (std::vector<std::string> { "first" }));
    // The system menu takes an added item.
    CMenu* sys = host.GetSystemMenu(FALSE);
    sys->AppendMenu(MF_SEPARATOR);
    sys->AppendMenu(MF_STRING, 16, "&About...");
    // The four earlier choices are used up by now, so the system menu needs a script of its own.
    mfc_testing::scriptMenuChoices({ 16 });
    EXPECT_EQ(sys->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &host), 16);
}

TEST(MessageBox, FlagsMapToButtonsDefaultEscapeAndIcon)
{
    // One combination of flags with the buttons, default, escape button and icon it must produce.
    // The boxes without a cancel or a lone OK button, MB_YESNO and MB_ABORTRETRYIGNORE, expect no
    // escape button.
    struct Case {
        UINT flags;
        std::vector<int> ids;
        int defaultId;
        int escapeId; // 0: none
        QMessageBox::Icon icon;
    } cases[] = {
        { MB_OK, { IDOK }, IDOK, IDOK, QMessageBox::NoIcon },
        { MB_OKCANCEL | MB_DEFBUTTON2, { IDOK, IDCANCEL }, IDCANCEL, IDCANCEL, QMessageBox::NoIcon },
        { MB_YESNO | MB_ICONWARNING, { IDYES, IDNO }, IDYES, 0, QMessageBox::Warning },
        { MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, { IDYES, IDNO, IDCANCEL }, IDNO, IDCANCEL,
            QMessageBox::Question },
        { MB_RETRYCANCEL | MB_ICONERROR, { IDRETRY, IDCANCEL }, IDRETRY, IDCANCEL, QMessageBox::Critical },
        { MB_ABORTRETRYIGNORE | MB_ICONINFORMATION | MB_DEFBUTTON3, { IDABORT, IDRETRY, IDIGNORE }, IDIGNORE,
            0, QMessageBox::Information },
    };
    for (const Case& c : cases) {
        QMessageBox* box = mfc_internal::buildMessageBox(nullptr, "text", "caption", c.flags);
        std::vector<int> ids;
        for (QAbstractButton* b : box->buttons())
            ids.push_back(b->property("winId").toInt());
        // Both id lists are sorted, so the test checks which buttons exist and not the order in
        // which the box returns them.
        std::sort(ids.begin(), ids.end());
        std::vector<int> want = c.ids;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(ids, want) << c.flags;
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->property("winId").toInt(), c.defaultId) << c.flags;
        // A box without an escape button gives a null pointer, which becomes the 0 used in the
        // table.
        int esc = box->escapeButton() ? box->escapeButton()->property("winId").toInt() : 0;
        EXPECT_EQ(esc, c.escapeId) << c.flags;
        EXPECT_EQ(box->icon(), c.icon) << c.flags;
        EXPECT_EQ(box->windowTitle(), "caption");
        // The box was built without a parent and is never shown, so the test has to delete it
        // itself.
        delete box;
    }
}

TEST(MessageBox, BoxesFromAWorkerThreadGoThroughTheCoreHandler)
{
    platform::ScriptedMessageBoxes boxes({ IDNO });
    int answer = 0;
    std::thread worker([&] { answer = AfxMessageBox("Erase it?", MB_YESNO | MB_ICONQUESTION); });
    // The main thread waits here without pumping messages, so the call must get its answer without
    // help from the event loop. The join also makes it correct to read answer afterwards without a
    // lock.
    worker.join();
    EXPECT_EQ(answer, IDNO);
    auto calls = boxes.boxes();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Erase it?");
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(ControlTest, ReportListViewItemsStatesAndSorting)
{
    CListCtrl list;
    // Id 77 connects the list to OnItemChanged in the host's message map.
    ASSERT_TRUE(list.Create(
        LVS_REPORT | LVS_SHOWSELALWAYS | WS_VISIBLE | WS_BORDER, CRect(0, 0, 300, 200), &host, 77));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_SUBITEMIMAGES);
    EXPECT_EQ(list.InsertColumn(0, "", LVCFMT_LEFT, 0), 0);
    EXPECT_EQ(list.InsertColumn(1, "  Track", LVCFMT_LEFT, 100), 1);
    EXPECT_EQ(list.InsertColumn(2, "  Name", LVCFMT_LEFT, 150), 2);
    EXPECT_EQ(list.GetColumnWidth(0), 0);
    // Row i gets the data 10 + i and the name "movie" followed by i + 1, so after sorting a row's
    // text and data can be checked against each other.
    for (int i = 0; i < 3; ++i) {
        CString n;
        n.Format("%d", i + 1);
        EXPECT_EQ(list.InsertItem(i, n), i);
        list.SetItemText(i, 1, n);
        list.SetItemText(i, 2, CString("movie") + n + ".mpg");
        list.SetItemData(i, (DWORD_PTR)(10 + i));
    }
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(1, 2), "movie2.mpg");
    // A column that does not exist reads as empty text.
    EXPECT_EQ(list.GetItemText(1, 7), "");
    EXPECT_EQ(list.GetItemData(2), 12u);

    g_events.clear();
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    // Selection and focus change in one call and give one notification with both bits, 2 + 1 = 3.
    EXPECT_EQ(g_events, (std::vector<std::string> { "changed 1 3" }));
    POSITION p = list.GetFirstSelectedItemPosition();
    EXPECT_EQ(list.GetNextSelectedItem(p), 1);
    // GetNextSelectedItem moves the position on, and null tells the caller that no selected item
    // is left.
    EXPECT_EQ(p, nullptr);

    // The user's click moves the selection and reports both items.
    g_events.clear();
    CRect r;
    ASSERT_TRUE(list.GetItemRect(2, &r, LVIR_BOUNDS));
    QWidget* tree = widget(&list);
    QWidget* viewport = tree->findChildren<QWidget*>("qt_scrollarea_viewport").value(0);
    ASSERT_NE(viewport, nullptr);
    QPoint center(r.CenterPoint().x, r.CenterPoint().y);
    // The item rectangle is relative to the whole list widget, but the click goes to its viewport,
    // so the point has to be converted between the two.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, viewport->mapFrom(tree, center));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    // Each notification is searched for on its own, so the test does not depend on the order in
    // which the old and the new item report.
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "changed 2 3"), g_events.end());
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "changed 1 0"), g_events.end());

    // Sorting by callback keeps each row's texts and data together.
    ASSERT_TRUE(list.SortItems(byParamDescending, 0));
    // The descending order of the data is now 12, 11, 10, so row 0 is the former row 2 and the
    // value 10 is found at index 2.
    EXPECT_EQ(list.GetItemData(0), 12u);
    EXPECT_EQ(list.GetItemText(0, 2), "movie3.mpg");
    LVFINDINFO find {};
    find.flags = LVFI_PARAM;
    find.lParam = 10;
    EXPECT_EQ(list.FindItem(&find), 2);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ControlTest, TreeViewHierarchyAndSelection)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(TVS_HASBUTTONS | TVS_LINESATROOT | WS_VISIBLE, CRect(0, 0, 200, 200), &host, 78));
    HTREEITEM a = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "play1", 0, 0, 0, 0, 1, TVI_ROOT, TVI_LAST);
    HTREEITEM b = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "sel1", 0, 0, 0, 0, 2, TVI_ROOT, TVI_LAST);
    HTREEITEM a1 = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Properties", 0, 0, 0, 0, 3, a, TVI_LAST);
    // Inserted last but with TVI_FIRST, so the top level reads end1, play1, sel1 and this item
    // becomes the root item.
    HTREEITEM first = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "end1", 0, 0, 0, 0, 4, TVI_ROOT, TVI_FIRST);
    EXPECT_EQ(tree.GetCount(), 4u);
    EXPECT_EQ(tree.GetRootItem(), first);
    EXPECT_EQ(tree.GetNextSiblingItem(first), a);
    EXPECT_EQ(tree.GetNextSiblingItem(a), b);
    EXPECT_EQ(tree.GetChildItem(a), a1);
    EXPECT_EQ(tree.GetParentItem(a1), a);
    EXPECT_TRUE(tree.ItemHasChildren(a));
    EXPECT_EQ(tree.GetItemText(a1), "Properties");
    EXPECT_EQ(tree.GetItemData(b), 2u);
    g_events.clear();
    EXPECT_TRUE(tree.SelectItem(b));
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_EQ(g_events, (std::vector<std::string> { "tree 2" }));
    EXPECT_TRUE(tree.Expand(a, TVE_EXPAND));
    EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), (UINT)TVIS_EXPANDED);
    EXPECT_TRUE(tree.DeleteItem(a));
    // Deleting a takes its child a1 along, which leaves 4 - 2 = 2 items.
    EXPECT_EQ(tree.GetCount(), 2u);
    EXPECT_FALSE(tree.SetItemText(a1, "gone")); // deleted with its parent
}

TEST_F(ControlTest, ProgressBarAnswersItsMessages)
{
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 200, 20), &host, 5));
    int lo, hi;
    bar.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    // SetPos returns the position before the call, here and in the next line, so GetPos is needed
    // to see the new one.
    EXPECT_EQ(bar.SetPos(40), 0);
    EXPECT_EQ(bar.SetPos(140), 40); // clamped to the range
    EXPECT_EQ(bar.GetPos(), 100);
    bar.SetRange32(10, 20);
    // Narrowing the range pulls the old position 100 down to the new upper end, 20.
    EXPECT_EQ(bar.GetPos(), 20);
    bar.SetPos(15);
    bar.SetStep(4);
    EXPECT_EQ(bar.StepIt(), 15);
    // StepIt also returns the old position. From 19 a step of 4 reaches 23, 3 beyond the end, and
    // the bar goes on at 10 + 3 = 13.
    EXPECT_EQ(bar.StepIt(), 19);
    EXPECT_EQ(bar.GetPos(), 13); // past the end it starts again
    EXPECT_EQ(bar.OffsetPos(-100), 13);
    // 13 - 100 lies below the range, so the position stops at the lower end, 10; unlike StepIt,
    // OffsetPos does not wrap.
    EXPECT_EQ(bar.GetPos(), 10);
    // The previous colour is returned, and CLR_DEFAULT means that none had been set.
    EXPECT_EQ(bar.SetBarColor(RGB(1, 2, 3)), CLR_DEFAULT);
    EXPECT_EQ(bar.SetBarColor(RGB(4, 5, 6)), RGB(1, 2, 3));
}

TEST_F(ControlTest, TooltipToolsAndRelayedHover)
{
    CButton button;
    ASSERT_TRUE(button.Create("Burn", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), &host, 9));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&button, TTS_BALLOON));
    tip.SetMaxTipWidth(400);
    // The setter returns the width it replaces, which shows that the first call was stored.
    EXPECT_EQ(tip.SetMaxTipWidth(300), 400);
    CRect r;
    button.GetClientRect(&r);
    EXPECT_TRUE(tip.AddTool(&button, "Burn files to S/VCD", &r, 1));
    EXPECT_EQ(tip.GetToolCount(), 1);
    CString text;
    tip.GetText(text, &button, 1);
    EXPECT_EQ(text, "Burn files to S/VCD");
    tip.UpdateTipText("Erase the disc", &button, 1);
    tip.GetText(text, &button, 1);
    EXPECT_EQ(text, "Erase the disc");
    tip.Activate(TRUE);
    // A made-up mouse move over the button, inside the tool's rectangle. RelayEvent hands it to
    // the tooltip, so no real pointer has to move.
    MSG m { button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, { 0, 0 } };
    tip.SetDelayTime(1);
    tip.RelayEvent(&m);
    EXPECT_TRUE(pumpUntil([] { return QToolTip::isVisible(); }, 10000));
    EXPECT_EQ(QToolTip::text().contains("Erase the disc"), true);
    // A button press relayed in the same way must hide the tip again.
    MSG down { button.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5), 0, { 0, 0 } };
    tip.RelayEvent(&down);
    EXPECT_TRUE(pumpUntil([] { return !QToolTip::isVisible(); }, 10000));
}

TEST_F(ControlTest, TimersMouseLeaveAndDrops)
{
    host.SetTimer(7, 1, nullptr);
    EXPECT_TRUE(pumpUntil([] { return !g_events.empty(); }));
    EXPECT_EQ(g_events, (std::vector<std::string> { "timer 7" }));

    g_events.clear();
    TRACKMOUSEEVENT tme { sizeof tme, TME_LEAVE, host.m_hWnd, 0 };
    // One request covers one leave message, so of the two Qt leave events sent below just the
    // first reaches the handler.
    ASSERT_TRUE(TrackMouseEvent(&tme));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget(&host), &leave);
    QCoreApplication::sendEvent(widget(&host), &leave);
    EXPECT_EQ(g_events, (std::vector<std::string> { "leave" })); // once per request

    g_events.clear();
    // SendMessage returns after the handler has run, so the events can be compared without
    // pumping. OnDropFiles finishes the drop handle, and the test must not do so again.
    host.SendMessage(WM_DROPFILES, (WPARAM)mfc_testing::makeDrop({ "/tmp/a.mpg", "/tmp/b c.MPG" }, { 1, 2 }));
    EXPECT_EQ(g_events, (std::vector<std::string> { "/tmp/a.mpg", "/tmp/b c.MPG" }));
}

TEST_F(ControlTest, FindWindowMatchesExactTitles)
{
    EXPECT_EQ(FindWindow(nullptr, "Host window"), host.m_hWnd);
    EXPECT_EQ(FindWindow(nullptr, "Host"), nullptr);
    // The CWnd version returns the object attached to the window, which has to be the fixture's
    // own host and not a temporary wrapper.
    EXPECT_EQ(CWnd::FindWindow(nullptr, "Host window"), &host);
}

TEST(Shell, OpenStartsTheDesktopHandlerWithAnArgumentVector)
{
    std::vector<mfc_testing::ShellCall> calls;
    mfc_testing::recordShellCalls(&calls);
    // ShellExecute reports success by a value above 32; smaller values are error codes such as
    // SE_ERR_FNF.
    EXPECT_GT(
        (uintptr_t)ShellExecute(nullptr, "open", "http://example.invalid/a b", nullptr, nullptr, SW_SHOW),
        32u);
    // A command line is split into arguments; quotes group, nothing else is interpreted.
    EXPECT_EQ(WinExec("\"/usr/bin/browser\" -new \"http://x/?a=1;rm -rf /\" $(id)", SW_SHOW), 33u);
    // Recording has to end before the local vector goes out of scope, since the recorder holds its
    // address.
    mfc_testing::recordShellCalls(nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, "http://example.invalid/a b");
    EXPECT_EQ(calls[1].file, "/usr/bin/browser");
    // The recorded arguments are joined by the character 0x1f, so blanks inside a quoted argument
    // stay distinct from the breaks between arguments. There are three here: the option, the whole
    // quoted address and the literal text $(id).
    EXPECT_EQ(calls[1].params, "-new\x1fhttp://x/?a=1;rm -rf /\x1f$(id)");
    // A missing local file is reported, not opened.
    EXPECT_EQ((uintptr_t)ShellExecute(nullptr, "open", "/nonexistent/file.chm", nullptr, nullptr, SW_SHOW),
        (uintptr_t)SE_ERR_FNF);
}

TEST_F(ControlTest, SpinButtonMovesItsBuddyAndReportsToTheParent)
{
    CEdit edit;
    // The edit has to be created before the spin button, because UDS_AUTOBUDDY picks the window
    // that precedes it as the buddy.
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER | ES_NUMBER, CRect(10, 10, 80, 32), &host, 20));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(
        WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, CRect(0, 0, 16, 22), &host, 21));
    EXPECT_EQ(spin.GetBuddy(), &edit);
    CRect er, sr;
    edit.GetWindowRect(&er);
    spin.GetWindowRect(&sr);
    EXPECT_EQ(sr.left, er.right); // placed at the buddy's right edge
    spin.SetRange(1, 5);
    spin.SetPos(4);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "4");
    // The typed text is the position.
    edit.SetWindowText("2");
    EXPECT_EQ(spin.GetPos(), 2);
    QList<QToolButton*> arrows = widget(&spin)->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The arrows are told apart by their type, as the order in which findChildren lists them is
    // not something to rely on.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    // The position starts at 2, so three clicks reach 5 and the last two must change nothing.
    for (int i = 0; i < 5; ++i)
        up->click();
    edit.GetWindowText(text);
    EXPECT_EQ(text, "5"); // stops at the top of the range
    spin.SetRange32(10, 0); // reversed: up counts down
    spin.SetPos(5);
    up->click();
    EXPECT_EQ(spin.GetPos(), 4);
}

TEST(FindWindow, FindsAndRaisesAnotherProgramsWindowByExactTitle)
{
    std::string demo = std::string(SUITE_BINARY_DIR) + "/platform/mfc/mfc_demo";
    if (access(demo.c_str(), X_OK) != 0)
        GTEST_SKIP() << "the demo program is not built";
    // Other test programs running beside this one show "Test dialog" too.
    std::string title = "Test dialog " + std::to_string(getpid());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("MFC_DEMO_TITLE", title.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(demo.c_str(), demo.c_str(), (char*)nullptr);
        // Reached only if execl fails. _exit ends the child at once, so that it does not go on to
        // run the parent's tests and cleanup in a second process.
        _exit(127);
    }
    HWND found = nullptr;
    // The other program needs time to start and show its window, hence the generous limit. The
    // condition also stores the handle for the checks below.
    pumpUntil([&] { return (found = FindWindow(nullptr, title.c_str())) != nullptr; }, 90000);
    EXPECT_NE(found, nullptr);
    // The title without its last digit must find nothing, which shows that a matching beginning is
    // not enough.
    EXPECT_EQ(FindWindow(nullptr, title.substr(0, title.size() - 1).c_str()), nullptr);
    if (found) {
        EXPECT_TRUE(SetForegroundWindow(found));
    }
    // The checks since the fork in the parent are EXPECTs after the pid test, so a failure still
    // gets here. The child is ended and then waited for, which keeps it from remaining as a
    // zombie.
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
}

TEST_F(ControlTest, FileDialogsReturnPathsAsTheOriginalDoes)
{
    // Three answers for the three dialogs below, in order: two files, an empty list that counts as
    // cancelled, and one file.
    mfc_testing::scriptFileDialogs({ { "/tmp/movies/a.mpg", "/tmp/movies/b c.MPG" }, {}, { "/tmp/list" } });
    CFileDialog open(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY,
        "Mpeg files (*.MPEG; *.MPG; *.mpeg; *.mpg)|*.MPEG; *.MPG; *.mpeg; *.mpg||", &host);
    char names[2048] = {};
    // The dialog is given a pointer to the local buffer, so names has to outlive DoModal, and
    // nMaxFile must state its real size.
    open.m_ofn.lpstrFile = names;
    open.m_ofn.nMaxFile = sizeof names;
    open.m_ofn.lpstrTitle = "Add mpeg files to movies list";
    ASSERT_EQ(open.DoModal(), IDOK);
    std::vector<std::string> paths;
    // GetNextPathName advances p itself and sets it to null after the last path, so the loop has
    // no step of its own.
    for (POSITION p = open.GetStartPosition(); p;)
        paths.push_back(open.GetNextPathName(p).str());
    EXPECT_EQ(paths, (std::vector<std::string> { "/tmp/movies/a.mpg", "/tmp/movies/b c.MPG" }));

    CFileDialog cancelled(
        FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT, "CUE files (*.CUE; *.cue)|*.CUE; *.cue||");
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);

    CFileDialog save(
        FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT, "S/VCD list files (*.VCD; *.vcd)|*.VCD; *.vcd||");
    ASSERT_EQ(save.DoModal(), IDOK);
    // No default extension was passed, so the chosen name comes back without one being added.
    EXPECT_EQ(save.GetPathName(), "/tmp/list");
    EXPECT_EQ(save.GetFileName(), "list");

    auto calls = mfc_testing::fileDialogCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].open);
    EXPECT_EQ(calls[0].title, "Add mpeg files to movies list");
    // The description already lists its patterns in brackets. The expected filter holds them once,
    // separated by blanks instead of semicolons.
    EXPECT_EQ(calls[0].filter, "Mpeg files (*.MPEG *.MPG *.mpeg *.mpg)");
    EXPECT_FALSE(calls[2].open);
    EXPECT_TRUE(calls[2].flags & OFN_OVERWRITEPROMPT);
}

// A long picture filter with tabs and blanks inside one pattern list and an odd "*,jng"
// pattern keeps every one of its entries.
TEST_F(ControlTest, FileDialogFilterWithTabsAndOddPatternsKeepsEveryEntry)
{
    mfc_testing::scriptFileDialogs({ {} });
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
        "All pictures|*.bmp;*.jpg;\t\t *.jpeg; \t*.png;  *.gif;\t*,jng|Bitmaps (*.bmp)|*.bmp|"
        "JPEG (*.jpg)|*.jpg;*.jpeg|PNG (*.png)|*.png|GIF (*.gif)|*.gif|PCX (*.pcx)|*.pcx|"
        "Targa (*.tga)|*.tga|TIFF (*.tif)|*.tif;*.tiff|Icons (*.ico)|*.ico|"
        "Metafiles (*.wmf;*.emf)|*.wmf;*.emf|All files (*.*)|*.*||",
        &host);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    auto calls = mfc_testing::fileDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string& filter = calls[0].filter;
    // Two semicolons stand between entries, so the count starts at one: 11 entries have 10
    // separators.
    size_t entries = 1;
    for (size_t at = filter.find(";;"); at != std::string::npos; at = filter.find(";;", at + 2))
        ++entries;
    EXPECT_EQ(entries, 11u) << filter;
    // Tabs and blanks around the patterns disappear, while "*,jng" is passed on unchanged as a
    // pattern of its own.
    EXPECT_EQ(filter.substr(0, filter.find(";;")), "All pictures (*.bmp *.jpg *.jpeg *.png *.gif *,jng)");
}

namespace
{

// Rows of the control's rendering that hold text (dark pixels).
int lastInkRow(QWidget* w)
{
    const QImage img = w->grab().toImage();
    // Stays -1 if no pixel is dark enough, so a caller can tell a blank rendering from text in row
    // 0. Rows are visited downwards, so the last hit is the lowest one.
    int last = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 96)
                last = y;
    return last;
}

} // namespace

TEST_F(ControlTest, AStaticSizedToItsTextExtentShowsItOnOneLine)
{
    const char* text = "http://www.example.com/";
    // CreatePointFont takes tenths of a point, so these are sizes 8, 9, 10 and 12.
    for (int points : { 80, 90, 100, 120 }) {
        SCOPED_TRACE(points);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(points, "MS Sans Serif"));
        CStatic label;
        ASSERT_TRUE(
            label.Create(text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, CRect(5, 5, 300, 100), &host));
        label.SetFont(&font);
        CSize extent;
        {
            CClientDC dc(&label);
            CFont* old = dc.SelectObject(&font);
            extent = dc.GetTextExtent(text);
            // The old font goes back before the device context is released at the end of the
            // block, so the font is no longer selected when it is destroyed.
            dc.SelectObject(old);
        }
        // Room for three lines below, so that a wrapped word would show.
        label.SetWindowPos(nullptr, 5, 5, extent.cx, extent.cy * 3, SWP_NOZORDER);
        pump();
        CRect client;
        label.GetClientRect(&client);
        // The client area must be exactly as wide as the measured text. A border or rounding would
        // change the width and make the wrapping check meaningless.
        ASSERT_EQ(client.Width(), extent.cx);
        const int oneLine = lastInkRow(widget(&label));
        EXPECT_GE(oneLine, 0);
        // Rows count from 0, so ink on the first line lies below extent.cy; a wrapped word would
        // put ink at or beyond it.
        EXPECT_LT(oneLine, extent.cy);

        // Half as wide, the text does not fit and wraps as before.
        label.SetWindowText("word word word word word word");
        {
            CClientDC dc(&label);
            CFont* old = dc.SelectObject(&font);
            extent = dc.GetTextExtent("word word word word word word");
            dc.SelectObject(old);
        }
        // At half the measured width at least one word has to move to a second line, whose ink
        // lies at row extent.cy or lower.
        label.SetWindowPos(nullptr, 5, 5, extent.cx / 2, extent.cy * 3, SWP_NOZORDER);
        pump();
        EXPECT_GE(lastInkRow(widget(&label)), extent.cy);
        label.DestroyWindow();
    }
}
