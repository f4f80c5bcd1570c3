// Dialogs from templates: routing of clicks, data exchange, the modal loop, layout in
// dialog units and the dialog manager's keys.
#include "platform/mfc/tests/resource.h"
#include "testing/gui/GuiSupport.h"

#include <QLabel>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace gui_test;

namespace
{

// Handlers append here as they run, so a test checks both which handlers ran and in what order.
// SetUp empties it, and a test with several phases clears it between them.
std::vector<std::string> g_log;

class CReflectButton : public CButton
{
public:
    // The BOOL result decides the routing: TRUE would end it here, and CTestDlg::OnApply would not
    // run.
    afx_msg BOOL OnReflectedClick()
    {
        g_log.push_back("reflected");
        return FALSE; // the parent gets the click as well
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

class CEatingButton : public CButton
{
public:
    afx_msg void OnReflectedClick() { g_log.push_back("eaten"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CEatingButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

class COwnerButton : public CButton
{
public:
    // Copies the struct because the pointer is good only during the call. Tests read the copied
    // fields later, but the copied hDC must not be drawn with by then.
    void DrawItem(LPDRAWITEMSTRUCT dis) override { draws.push_back(*dis); }
    std::vector<DRAWITEMSTRUCT> draws;
};

class CTestDlg : public CDialog
{
public:
    CTestDlg()
        : CDialog(IDD_TEST)
    {
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_APPLY, m_apply);
        DDX_Control(dx, IDC_OWNERDRAW, m_owner);
        DDX_Text(dx, IDC_NAME, m_name);
        DDX_Text(dx, IDC_COUNT, m_count);
        // Has to follow the DDX_Text of the same edit directly: a failed check puts the focus on
        // the control exchanged last.
        DDV_MinMaxInt(dx, m_count, 1, 10);
        DDX_Check(dx, IDC_CHECK, m_check);
        // IDC_RADIO1 names the first button of the group and m_radio the position in it, so 2
        // means IDC_RADIO3.
        DDX_Radio(dx, IDC_RADIO1, m_radio);
        DDX_CBIndex(dx, IDC_KIND, m_kind);
    }
    BOOL OnInitDialog() override
    {
        // The strings go in before the base call, since that call runs the exchange and
        // DDX_CBIndex then selects entry m_kind, 1. An empty list would have nothing to select.
        CComboBox* kind = (CComboBox*)GetDlgItem(IDC_KIND);
        kind->AddString("VCD");
        kind->AddString("SVCD");
        return CDialog::OnInitDialog();
    }
    afx_msg void OnApply() { g_log.push_back("parent"); }
    afx_msg void OnKindChange() { g_log.push_back("selchange"); }
    afx_msg void OnLink() { g_log.push_back("link"); }
    afx_msg void OnLButtonDown(UINT flags, CPoint p)
    {
        g_log.push_back("dialog-click");
        CDialog::OnLButtonDown(flags, p);
    }
    // Takes WM_USER + 5. EndDialog only marks the modal loop for ending, so the handler still
    // finishes and its 1234 goes back to the sender as the result of SendMessage.
    afx_msg LRESULT OnWorker(WPARAM w, LPARAM)
    {
        workerValue = (int)w;
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        EndDialog(IDOK);
        return 1234;
    }
    void OnOK() override
    {
        g_log.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        g_log.push_back("cancel");
        CDialog::OnCancel();
    }

    CReflectButton m_apply;
    COwnerButton m_owner;
    // These defaults are not what blank controls would hold, so finding them in the dialog shows
    // that the exchange ran. m_radio and m_kind are zero-based: 1 is the second choice.
    CString m_name = "My movies";
    int m_count = 3;
    int m_check = 1;
    int m_radio = 1;
    int m_kind = 1;
    int workerValue = 0;
    bool onGuiThread = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
ON_BN_CLICKED(IDC_APPLY, OnApply)
ON_CBN_SELCHANGE(IDC_KIND, OnKindChange)
ON_STN_CLICKED(IDC_LINK, OnLink)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_USER + 5, OnWorker)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override { g_log.clear(); }
    void TearDown() override
    {
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
    }
    void open()
    {
        ASSERT_TRUE(dlg.Create(IDD_TEST));
        dlg.ShowWindow(SW_SHOW);
        pump();
    }
    platform::ScriptedMessageBoxes boxes;
    CTestDlg dlg;
};

} // namespace

TEST_F(DialogTest, ClickReachesTheReflectedHandlerThenTheParent)
{
    open();
    QTest::mouseClick(widget(dlg.GetDlgItem(IDC_APPLY)), Qt::LeftButton);
    EXPECT_EQ(g_log, (std::vector<std::string> { "reflected", "parent" }));

    // A reflected handler without _EX keeps the click from the parent.
    g_log.clear();
    // One window handle belongs to one permanent wrapper, so m_apply has to let go before another
    // object can subclass the same button.
    dlg.m_apply.UnsubclassWindow();
    CEatingButton eating;
    ASSERT_TRUE(eating.SubclassDlgItem(IDC_APPLY, &dlg));
    QTest::mouseClick(widget(&eating), Qt::LeftButton);
    EXPECT_EQ(g_log, (std::vector<std::string> { "eaten" }));
    // The button outlives this local object, so the object detaches before it is destroyed.
    eating.UnsubclassWindow();
}

TEST_F(DialogTest, DataExchangeRoundTripAndRangeCheck)
{
    open();
    // OnInitDialog put the members into the controls.
    CString text;
    dlg.GetDlgItemText(IDC_NAME, text);
    EXPECT_EQ(text, "My movies");
    EXPECT_EQ(dlg.GetDlgItemInt(IDC_COUNT), 3u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_CHECK), 1u);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_RADIO1, IDC_RADIO3), IDC_RADIO2);
    EXPECT_EQ(((CComboBox*)dlg.GetDlgItem(IDC_KIND))->GetCurSel(), 1);

    // A text put into an edit shows from its start, the caret at 0 as on Windows.
    DWORD start = 1, end = 1;
    dlg.GetDlgItem(IDC_NAME)->SendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);

    // The user changes them (typing at the end of the name); the members follow.
    QTest::keyClick(widget(dlg.GetDlgItem(IDC_NAME)), Qt::Key_End);
    QTest::keyClicks(widget(dlg.GetDlgItem(IDC_NAME)), " 2");
    dlg.SetDlgItemText(IDC_COUNT, "7");
    QTest::mouseClick(widget(dlg.GetDlgItem(IDC_CHECK)), Qt::LeftButton);
    QTest::mouseClick(widget(dlg.GetDlgItem(IDC_RADIO3)), Qt::LeftButton);
    ((CComboBox*)dlg.GetDlgItem(IDC_KIND))->SetCurSel(0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_name, "My movies 2");
    EXPECT_EQ(dlg.m_count, 7);
    EXPECT_EQ(dlg.m_check, 0);
    EXPECT_EQ(dlg.m_radio, 2);
    EXPECT_EQ(dlg.m_kind, 0);
    // Auto radio buttons of one group exclude each other.
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO2), 0u);
    EXPECT_TRUE(boxes.boxes().empty());

    // Out of range: the class library's message, and the edit gets the focus. (The member
    // already holds the value, as DDX_Text stored it before DDV_MinMaxInt looked.)
    dlg.SetDlgItemText(IDC_COUNT, "12");
    // 12 is above the limit of 10: DDV_MinMaxInt shows the box and then aborts the exchange by an
    // exception that UpdateData turns into FALSE. The exchanges listed after it do not run.
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    auto calls = boxes.boxes();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Please enter an integer between 1 and 10.");
    EXPECT_EQ(calls[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(dlg.m_count, 12);
    EXPECT_EQ(CWnd::GetFocus()->m_hWnd, dlg.GetDlgItem(IDC_COUNT)->m_hWnd);
    // Fails one step earlier, in DDX_Text, which finds no number to parse; the range check is not
    // reached, hence the other message.
    dlg.SetDlgItemText(IDC_COUNT, "abc");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(boxes.boxes().back().text, "Please enter an integer.");
}

// The worker blocks in SendMessage until the modal loop on the GUI thread runs OnWorker, and that
// handler's EndDialog is what lets DoModal return.
TEST_F(DialogTest, ModalDialogKeepsReceivingMessagesSentFromAWorker)
{
    std::atomic<LRESULT> answer { 0 };
    std::thread worker;
    struct Starter : CTestDlg {
        std::function<void()> onInit;
        BOOL OnInitDialog() override
        {
            BOOL r = CTestDlg::OnInitDialog();
            // Runs after the base call, when m_hWnd is valid. onInit must be set before DoModal,
            // as calling an empty std::function throws.
            onInit();
            return r;
        }
    } modal;
    modal.onInit = [&] {
        HWND h = modal.m_hWnd;
        CWnd* wnd = CWnd::FromHandle(h);
        worker = std::thread([wnd, &answer] { answer = wnd->SendMessage(WM_USER + 5, 42); });
    };
    INT_PTR r = modal.DoModal();
    // Joined only after the loop has ended: joining while the dialog is open would stop the GUI
    // thread from answering the message the worker waits for.
    worker.join();
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(modal.workerValue, 42);
    EXPECT_TRUE(modal.onGuiThread);
    EXPECT_EQ(answer.load(), 1234);
    EXPECT_EQ(modal.m_hWnd, nullptr);
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndTheWindowsTheOwnerOwns)
{
    CWnd owner, floating, other;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
        300, 200, nullptr, nullptr));
    ASSERT_TRUE(floating.CreateEx(0, AfxRegisterWndClass(0), "Floating", WS_POPUP | WS_CAPTION | WS_VISIBLE,
        50, 50, 100, 80, owner.m_hWnd, nullptr));
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 10,
        100, 80, nullptr, nullptr));
    ASSERT_EQ(::GetWindow(floating.m_hWnd, GW_OWNER), owner.m_hWnd);
    // Samples the enabled states from OnInitDialog, while the dialog exists and its owner is
    // disabled, then ends the dialog at once so that DoModal returns without a user.
    struct Probe : CTestDlg {
        std::function<void()> onInit;
        BOOL OnInitDialog() override
        {
            BOOL r = CTestDlg::OnInitDialog();
            onInit();
            EndDialog(IDOK);
            return r;
        }
    } modal;
    // Each starts as the opposite of what is expected, so the test fails if the hook does not run.
    bool ownerEnabled = true, floatingEnabled = true, otherEnabled = false;
    modal.onInit = [&] {
        ownerEnabled = owner.IsWindowEnabled();
        floatingEnabled = floating.IsWindowEnabled();
        otherEnabled = other.IsWindowEnabled();
    };
    modal.m_pParentWnd = &owner;
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_FALSE(floatingEnabled);
    EXPECT_TRUE(otherEnabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_TRUE(floating.IsWindowEnabled());

    // A window the owner had disabled itself stays disabled afterwards.
    floating.EnableWindow(FALSE);
    // The same object can run again: DoModal destroys its window on return, but m_pParentWnd and
    // onInit stay set.
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_FALSE(floating.IsWindowEnabled());
    EXPECT_TRUE(owner.IsWindowEnabled());
    other.DestroyWindow();
    // Goes before its owner, because destroying an owner also destroys the windows it owns.
    floating.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(DialogTest, ControlsLandWhereTheTemplateSays)
{
    open();
    CRect unit(0, 0, 4, 8);
    dlg.MapDialogRect(&unit);
    // "MS Sans Serif" 8 maps to Liberation Sans at 11 pixels: 6 x 13 base units, as the
    // original font had.
    EXPECT_EQ(unit.right, 6);
    EXPECT_EQ(unit.bottom, 13);
    struct Case {
        int id;
        CRect units;
    } cases[] = {
        { IDC_NAME, CRect(40, 7, 160, 21) },
        { IDOK, CRect(167, 159, 217, 173) },
        { IDC_LIST, CRect(115, 64, 273, 124) },
        { IDC_PROGRESS, CRect(7, 130, 273, 140) },
    };
    // Position and size are converted separately, so a control keeps its pixel size wherever it is.
    for (const Case& c : cases) {
        int x = MulDiv(c.units.left, 6, 4), y = MulDiv(c.units.top, 13, 8);
        // IDC_PROGRESS shows the difference: MulDiv rounds to the nearest pixel, so top 130 gives
        // 211 and height 10 gives 16, which puts the bottom at 227. Converting the bottom edge 140
        // directly would give 228.
        CRect want(x, y, x + MulDiv(c.units.Width(), 6, 4), y + MulDiv(c.units.Height(), 13, 8));
        EXPECT_EQ(clientRectOf(&dlg, c.id), want) << c.id;
    }
    CRect client;
    dlg.GetClientRect(&client);
    CRect size(0, 0, 280, 180);
    dlg.MapDialogRect(&size);
    EXPECT_EQ(client, size);
}

TEST_F(DialogTest, EnterAndEscapeAsTheDialogManagerHandlesThem)
{
    struct Case {
        int focus;
        Qt::Key key;
        const char* want;
    } cases[] = {
        { IDC_NAME, Qt::Key_Return, "ok" }, { IDC_NAME, Qt::Key_Escape, "cancel" },
        { IDC_APPLY, Qt::Key_Return, "parent" }, // a focused push button takes Enter
    };
    for (const Case& c : cases) {
        CTestDlg d;
        d.m_count = 5;
        ASSERT_TRUE(d.Create(IDD_TEST));
        d.ShowWindow(SW_SHOW);
        g_log.clear();
        d.GetDlgItem(c.focus)->SetFocus();
        QTest::keyClick(widget(d.GetDlgItem(c.focus)), c.key);
        ASSERT_FALSE(g_log.empty()) << c.focus;
        // Only the last entry is compared: Enter on the Apply button logs "reflected" first and
        // "parent" second.
        EXPECT_EQ(g_log.back(), c.want) << c.focus;
        // Closing a modeless dialog through OnOK or OnCancel only hides it, so the window has to
        // be destroyed explicitly.
        d.DestroyWindow();
    }
}

TEST_F(DialogTest, StaticClicksNeedTheNotifyStyle)
{
    open();
    QTest::mouseClick(widget(dlg.GetDlgItem(IDC_LINK)), Qt::LeftButton);
    EXPECT_EQ(g_log, (std::vector<std::string> { "link" }));
    // Without SS_NOTIFY the dialog gets the click.
    g_log.clear();
    QWidget* label = widget(dlg.GetDlgItem(IDC_LABEL));
    // QTest sends the event to the widget it is given, without a hit test, so the click is
    // addressed to the dialog, at the label's position.
    QPoint at = label->mapTo(widget(&dlg), QPoint(3, 3));
    QTest::mouseClick(widget(&dlg), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(g_log, (std::vector<std::string> { "dialog-click" }));
    // Adding SS_NOTIFY later makes it report clicks.
    g_log.clear();
    dlg.GetDlgItem(IDC_LABEL)->ModifyStyle(0, SS_NOTIFY);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(g_log.empty()); // no handler for this id, and the dialog does not see it
}

TEST_F(DialogTest, ComboReportsUserChangesOnly)
{
    open();
    CComboBox* kind = (CComboBox*)dlg.GetDlgItem(IDC_KIND);
    // Moves the selection from 1 to 0 in code, which sends no CBN_SELCHANGE, and leaves Key_Down
    // an entry to move to.
    kind->SetCurSel(0);
    EXPECT_TRUE(g_log.empty());
    QWidget* w = widget(kind);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(kind->GetCurSel(), 1);
    EXPECT_EQ(g_log, (std::vector<std::string> { "selchange" }));
}

TEST_F(DialogTest, OwnerDrawnButtonsDrawThroughTheirParent)
{
    open();
    dlg.m_owner.draws.clear();
    // Invalidate only marks the button; UpdateWindow paints it before returning, so DrawItem has
    // run by the next check. The request goes to the dialog as WM_DRAWITEM, which hands it back to
    // the button.
    dlg.m_owner.Invalidate();
    dlg.m_owner.UpdateWindow();
    ASSERT_FALSE(dlg.m_owner.draws.empty());
    // The reference points into the vector and is good only until the next draw appends to it, so
    // the pressed state below is read through back() again.
    const DRAWITEMSTRUCT& dis = dlg.m_owner.draws.back();
    EXPECT_EQ(dis.CtlType, (UINT)ODT_BUTTON);
    EXPECT_EQ(dis.CtlID, (UINT)IDC_OWNERDRAW);
    EXPECT_EQ(dis.hwndItem, dlg.m_owner.m_hWnd);
    CRect client;
    dlg.m_owner.GetClientRect(&client);
    EXPECT_EQ(CRect(dis.rcItem), client);
    EXPECT_EQ(dis.itemState & ODS_SELECTED, 0u);
    dlg.m_owner.SendMessage(BM_SETSTATE, TRUE);
    dlg.m_owner.Invalidate();
    dlg.m_owner.UpdateWindow();
    EXPECT_EQ(dlg.m_owner.draws.back().itemState & ODS_SELECTED, (UINT)ODS_SELECTED);
    dlg.EnableWindow(FALSE);
    EXPECT_FALSE(dlg.IsWindowEnabled());
    EXPECT_TRUE(dlg.m_owner.IsWindowEnabled()); // disabling a dialog leaves its controls' state
}

TEST_F(DialogTest, InMemoryTemplatesBuildTheirControls)
{
    // One static and one OK button, with UTF-16 texts, as the engine's dialogs are built.
    std::vector<WORD> t;
    auto dword = [&](DWORD v) {
        t.push_back((WORD)(v & 0xFFFF));
        t.push_back((WORD)(v >> 16));
    };
    auto str = [&](const char16_t* s) {
        for (; *s; ++s)
            t.push_back((WORD)*s);
        t.push_back(0);
    };
    // Each item header has to begin on a DWORD boundary. The dialog header with its title takes 25
    // words here, so one word of padding puts the first item at word 26. That item takes 20 words,
    // so the second starts at 46 unpadded.
    auto align = [&] {
        if (t.size() % 2)
            t.push_back(0);
    };
    dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    dword(0);
    t.push_back(2);
    for (int v : { 0, 0, 235, 141 })
        t.push_back((WORD)v);
    t.push_back(0); // no menu
    t.push_back(0); // no class
    str(u"Enter a value");
    align();
    dword(WS_CHILD | WS_VISIBLE | SS_LEFT);
    dword(0);
    for (int v : { 7, 17, 21, 8 })
        t.push_back((WORD)v);
    t.push_back((WORD)-1);
    t.push_back(0xFFFF);
    t.push_back(0x0082);
    str(u"Input :");
    t.push_back(0);
    align();
    dword(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON);
    dword(0);
    for (int v : { 176, 5, 50, 14 })
        t.push_back((WORD)v);
    t.push_back(IDOK);
    t.push_back(0xFFFF);
    t.push_back(0x0080);
    str(u"OK");
    t.push_back(0);
    CDialog d;
    ASSERT_TRUE(d.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(t.data())));
    CString caption, label, ok;
    d.GetWindowText(caption);
    EXPECT_EQ(caption, "Enter a value");
    d.GetDlgItem(IDOK)->GetWindowText(ok);
    EXPECT_EQ(ok, "OK");
    // Children come in template order, so the first is the static, whose id of -1 is no use for
    // GetDlgItem.
    HWND first = ::GetWindow(d.m_hWnd, GW_CHILD);
    ASSERT_NE(first, nullptr);
    CWnd::FromHandle(first)->GetWindowText(label);
    EXPECT_EQ(label, "Input :");
    // No FONT: the system font's 8 x 16 base units.
    EXPECT_EQ(clientRectOf(&d, IDOK), CRect(352, 10, 452, 38));
    d.DestroyWindow();
}
