// Outside controls hosted by class id: creation from a dialog template, the wrapper bound by
// DDX_Control, typed events through inherited event-sink maps, events from another thread.
#include "platform/mfc/ResourceTables.h"
#include "platform/mfc/afxdisp.h"
#include "platform/mfc/tests/resource.h"
#include "testing/gui/GuiSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace gui_test;

namespace
{

const char* const kMeterClsid = "{5F1C0DE0-7A31-4C2B-9D3E-0123456789AB}";

std::vector<std::string> g_log;
// Counts the living controls through their constructor and destructor, so tests can see when a
// window creates and frees the one it hosts.
int g_liveMeters = 0;

// A control that raises the events its caller asks for.
class CMeterControl : public CHostedControl
{
public:
    CMeterControl() { ++g_liveMeters; }
    ~CMeterControl() override { --g_liveMeters; }
    // The result of FireEvent tells whether a handler in the dialog's sink map took the event;
    // tests check it both ways.
    BOOL Done() { return FireEvent(1); }
    BOOL Progress(short track, LONG done, LPCTSTR file)
    {
        return FireEvent(2, { CEventArg::I2(track), CEventArg::I4(done), CEventArg::Bstr(file) });
    }
    // Passes the address, so the handler writes the answer straight into the caller's variable
    // before FireEvent returns.
    BOOL Ask(BOOL* answer) { return FireEvent(3, { CEventArg::PBool(answer) }); }
    BOOL Stamp(BOOL flag, double when)
    {
        return FireEvent(4, { CEventArg::Bool(flag), CEventArg::Date(when) });
    }
    // Sends any id with any argument list, which lets a test raise events the typed methods
    // cannot.
    BOOL Raw(DISPID id, std::vector<CEventArg> args) { return FireEvent(id, std::move(args)); }
    void OnAttached() override { attachedId = ::GetDlgCtrlID(GetSafeHwnd()); }
    int attachedId = 0;
};

// The wrapper the program talks to.
class CMeter : public CWnd
{
public:
    // Looked up from the window on each call rather than kept, since destroying the window frees
    // the control while the wrapper lives on.
    CMeterControl* control() { return AfxGetHostedControl<CMeterControl>(this); }
};

class CBaseHostDlg : public CDialog
{
public:
    explicit CBaseHostDlg(UINT id)
        : CDialog(id)
    {
    }
    void OnDone() { g_log.push_back("base done"); }
    void OnOtherDone() { g_log.push_back("other done"); }
    DECLARE_EVENTSINK_MAP()
};
// Event 4 of IDC_METER has an entry in both maps; the one in CHostDlg is tried first, so its
// OnStamp runs instead of OnOtherDone.
BEGIN_EVENTSINK_MAP(CBaseHostDlg, CDialog)
ON_EVENT(CBaseHostDlg, IDC_METER, 1, OnDone, VTS_NONE)
ON_EVENT(CBaseHostDlg, IDC_METER2, 1, OnOtherDone, VTS_NONE)
ON_EVENT(CBaseHostDlg, IDC_METER, 4, OnOtherDone, VTS_NONE)
END_EVENTSINK_MAP()

class CHostDlg : public CBaseHostDlg
{
public:
    CHostDlg()
        : CBaseHostDlg(IDD_HOSTING)
    {
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        CBaseHostDlg::DoDataExchange(dx);
        DDX_Control(dx, IDC_METER, m_meter);
    }
    void OnProgress(short track, LONG done, LPCTSTR file)
    {
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        g_log.push_back("progress " + std::to_string(track) + " " + std::to_string(done) + " " + file);
    }
    BOOL OnAsk(BOOL* answer)
    {
        *answer = TRUE;
        return TRUE;
    }
    // Replaces the base class's handler of event 4.
    void OnStamp(BOOL flag, DATE when)
    {
        // The cast drops the time of day: 45000.75 is logged as 45000.
        g_log.push_back("stamp " + std::to_string(flag) + " " + std::to_string((int)when));
    }
    CMeter m_meter;
    bool onGuiThread = false;
    DECLARE_EVENTSINK_MAP()
};
// The VTS list has to match the handler's parameters in number, order and type, because the
// event's arguments are checked against it and the call is built from it. An event without an
// entry here, such as 1, is looked up in the map of CBaseHostDlg.
BEGIN_EVENTSINK_MAP(CHostDlg, CBaseHostDlg)
ON_EVENT(CHostDlg, IDC_METER, 2, OnProgress, VTS_I2 VTS_I4 VTS_BSTR)
ON_EVENT(CHostDlg, IDC_METER, 3, OnAsk, VTS_PBOOL)
ON_EVENT(CHostDlg, IDC_METER, 4, OnStamp, VTS_BOOL VTS_DATE)
END_EVENTSINK_MAP()

class HostingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log.clear();
        ASSERT_TRUE(AfxOleInit());
        AfxEnableControlContainer();
        // The factory has to be registered before the dialog is created, as the template names its
        // controls only by class id. It makes a new control for each window.
        ASSERT_TRUE(AfxRegisterHostedControl(kMeterClsid, [] { return std::make_unique<CMeterControl>(); }));
    }
    void TearDown() override
    {
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        AfxRegisterHostedControl(kMeterClsid, nullptr);
    }
    CHostDlg dlg;
};

TEST_F(HostingTest, DialogItemsByClassIdOwnHiddenControlsBoundToTheirWrapper)
{
    // The template's DLGINIT holds only the controls' saved state: no strings to add.
    const mfc_res::DlgInitEntry* strings[4];
    EXPECT_EQ(mfc_res::findDlgInit(IDD_HOSTING, strings, 4), 0);
    ASSERT_TRUE(dlg.Create(IDD_HOSTING));
    EXPECT_EQ(g_liveMeters, 2); // the second item names the class id in lower case
    CMeterControl* meter = dlg.m_meter.control();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetSafeHwnd(), dlg.GetDlgItem(IDC_METER)->m_hWnd);
    EXPECT_EQ(meter->attachedId, IDC_METER);
    EXPECT_FALSE(::IsWindowVisible(meter->GetSafeHwnd()));
    EXPECT_EQ(AfxGetHostedControl(dlg.GetDlgItem(IDOK)->m_hWnd), nullptr);
    // dlg and its m_meter still exist after this, so a count of 0 shows that the controls belong
    // to the windows and not to the wrapper.
    dlg.DestroyWindow();
    EXPECT_EQ(g_liveMeters, 0);
}

TEST_F(HostingTest, EventsReachTheSinkMapWithTheirTypedArguments)
{
    ASSERT_TRUE(dlg.Create(IDD_HOSTING));
    CMeterControl* meter = dlg.m_meter.control();
    auto* other = AfxGetHostedControl<CMeterControl>(dlg.GetDlgItem(IDC_METER2));
    ASSERT_TRUE(meter && other);

    EXPECT_TRUE(meter->Done()); // the base class's map
    EXPECT_TRUE(other->Done()); // same event, other control
    EXPECT_TRUE(meter->Progress(2, 75000, "/music/a b.mp3"));
    EXPECT_TRUE(meter->Stamp(TRUE, 45000.75)); // the derived map's entry wins
    BOOL answer = FALSE;
    EXPECT_TRUE(meter->Ask(&answer));
    EXPECT_TRUE(answer);
    EXPECT_EQ(g_log,
        (std::vector<std::string> {
            "base done", "other done", "progress 2 75000 /music/a b.mp3", "stamp 1 45000" }));

    // Events nobody handles, or whose arguments are not the ones the map names, are not delivered.
    g_log.clear();
    struct Case {
        const char* what;
        DISPID id;
        std::vector<CEventArg> args;
    };
    // Event 2 wants I2, I4 and BSTR, so two arguments are refused, and so is an I4 in first place,
    // even though its value 1 would fit: types are compared, not converted.
    const Case cases[] = {
        { "no entry", 99, {} },
        { "too few", 2, { CEventArg::I2(1), CEventArg::I4(2) } },
        { "too many", 1, { CEventArg::I2(1) } },
        { "I4 for I2", 2, { CEventArg::I4(1), CEventArg::I4(2), CEventArg::Bstr("x") } },
        { "I4 for BOOL", 4, { CEventArg::I4(1), CEventArg::Date(2) } },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(meter->Raw(c.id, c.args)) << c.what;
    }
    EXPECT_TRUE(g_log.empty());
}

TEST_F(HostingTest, EventsFromAnotherThreadAreHandledOnTheWindowThread)
{
    ASSERT_TRUE(dlg.Create(IDD_HOSTING));
    CMeterControl* meter = dlg.m_meter.control();
    BOOL delivered = FALSE;
    std::thread worker([&] { delivered = meter->Progress(1, 10, "f"); });
    // Progress on the worker waits for the handler, which runs on this thread while messages are
    // pumped. Joining first would leave both threads waiting. delivered is read only after the
    // join, so it needs no lock.
    ASSERT_TRUE(pumpUntil([&] { return !g_log.empty(); }));
    worker.join();
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(dlg.onGuiThread);
}

TEST_F(HostingTest, UnknownClassIdsFailTheirWindowAndCodeCanCreateByClassId)
{
    CBaseHostDlg unknown(IDD_HOSTING_UNKNOWN);
    EXPECT_FALSE(unknown.Create(IDD_HOSTING_UNKNOWN));
    // Refused for its form: it lacks the braces and every group but the first.
    EXPECT_FALSE(AfxRegisterHostedControl("5F1C0DE0", [] { return std::make_unique<CMeterControl>(); }));

    ASSERT_TRUE(dlg.Create(IDD_HOSTING));
    CMeter made;
    // WS_VISIBLE is passed, yet the window stays hidden like those from the template.
    ASSERT_TRUE(
        made.Create(kMeterClsid, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &dlg, IDC_METER + 10));
    ASSERT_NE(made.control(), nullptr);
    EXPECT_FALSE(made.IsWindowVisible());
    // Two from the template and the one made in code; destroying that window frees only its own
    // control.
    EXPECT_EQ(g_liveMeters, 3);
    made.DestroyWindow();
    EXPECT_EQ(g_liveMeters, 2);
}

} // namespace
