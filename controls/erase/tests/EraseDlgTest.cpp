// The Erase dialog in both burners' variants over the hosted writer control on a simulated
// recorder: a completed erase, the refusals, a failing erase and one that never ends.
#include "controls/erase/EraseDlg.h"
#include "controls/BurnState.h"
#include "controls/erase/tests/resource.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/hosting/EventSink.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Sync.h"
#include "platform/win/wintypes.h"
#include "writer/hosted/CDWriterXP.h"
#include "writer/tests/WriterBurn.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// The order is dialog, quick check box, Cancel, Erase, status; the two variants share no id, so a
// dialog that used the wrong set would not find its controls.
constexpr controls::EraseConfig kDataErase { IDD_ERASE_DATA, IDC_QUICK_DATA, IDC_CANCEL_DATA, IDC_ERASE_DATA,
    IDC_STATUS_DATA };
constexpr controls::EraseConfig kAudioErase { IDD_ERASE_AUDIO, IDC_QUICK_AUDIO, IDC_CANCEL_AUDIO,
    IDC_ERASE_AUDIO, IDC_STATUS_AUDIO };

// The main window's part: EraseComplete signals the event, WriteError ends the erasing state.
class CBurnerDlg : public CDialog
{
public:
    CBurnerDlg()
        : CDialog(IDD_WRITER_MAIN)
    {
        // Manual reset and not signalled: once set, it stays set until the dialog resets it, which
        // the success test checks at its end.
        eraseEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    }
    ~CBurnerDlg() override { CloseHandle(eraseEvent); }
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_WRITER, writer);
    }
    void OnEraseComplete()
    {
        ++completions;
        // With `signals` off the completion is still counted but the dialog never hears of it,
        // which plays an erase without an end.
        if (signals)
            SetEvent(eraseEvent);
    }
    void OnWriteError(LONG, LONG code)
    {
        errors.push_back(code);
        // This is what makes the dialog's wait return false; the code itself is only kept for the
        // test to compare.
        g_burnState = kBurnIdle;
    }

    CCDWriterXP writer;
    HANDLE eraseEvent = nullptr;
    bool signals = true;
    int completions = 0;
    std::vector<LONG> errors;
    DECLARE_EVENTSINK_MAP()
};

// Binds the control's events 4 and 11 to the two handlers. They run while messages are dispatched,
// so the dialog has to keep pumping to learn of either.
BEGIN_EVENTSINK_MAP(CBurnerDlg, CDialog)
ON_EVENT(CBurnerDlg, IDC_WRITER, 4, OnEraseComplete, VTS_NONE)
ON_EVENT(CBurnerDlg, IDC_WRITER, 11, OnWriteError, VTS_I4 VTS_I4)
END_EVENTSINK_MAP()

// The Erase dialog with the user's actions posted once it is shown.
class CScriptedErase : public CEraseDlg
{
public:
    using CEraseDlg::CEraseDlg;
    BOOL OnInitDialog() override
    {
        BOOL r = CEraseDlg::OnInitDialog();
        // Read after the base has set the default and before the script can change it.
        quickShown = IsDlgButtonChecked(config.quickEraseId);
        if (onShown)
            onShown(*this);
        return r;
    }
    void click(int id)
    {
        // Posted rather than sent: the clicks queue up and are handled one after another once the
        // dialog pumps messages, the later ones inside the erase's own loop.
        PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(id)->m_hWnd);
    }

    // A copy of its own, because the one in the base class is private.
    controls::EraseConfig config;
    UINT quickShown = 0;
    std::function<void(CScriptedErase&)> onShown;
};

// A burner's main dialog over one simulated recorder; message boxes are recorded and
// answered, and after each the user presses the Erase dialog's Cancel.
struct EraseBench {
    platform::FakeClock clock;
    testing_support::SimAspi sim;
    CBurnerDlg main;
    std::vector<std::string> boxes;
    // Set only while a dialog runs, so a box shown at another time has no dialog to click on.
    CScriptedErase* shown = nullptr;
    platform::MessageBoxHandler previous;

    explicit EraseBench(const std::string& media, const aspi::sim::DriveOptions& options = {})
    {
        // The state is global, so one left by an earlier case would otherwise block the Erase
        // button here.
        g_burnState = kBurnIdle;
        sim.addDrive(media, options);
        // Comes before Create, since the main dialog's template hosts the writer control.
        AfxEnableControlContainer();
        EXPECT_TRUE(main.Create(IDD_WRITER_MAIN));
        EXPECT_EQ(main.writer.SelectDrive(0), TRUE);
        previous = platform::SetMessageBoxHandler([this](HWND, const char* text, const char*, UINT type) {
            boxes.push_back(text);
            EXPECT_EQ(type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
            // The click is only posted, so it is handled after the box has returned. By then the
            // failed erase has set the state to idle and Cancel closes the dialog, which is what
            // ends DoModal in the failure cases.
            if (shown)
                shown->click(shown->config.cancelId);
            return IDOK;
        });
    }
    ~EraseBench()
    {
        // The handler captures this bench and must not stay installed after it is gone.
        platform::SetMessageBoxHandler(previous);
        main.DestroyWindow();
    }

    // Runs the dialog: the actions of `script`, then Erase pressed.
    INT_PTR run(CScriptedErase& dlg, const controls::EraseConfig& config,
        const std::function<void(CScriptedErase&)>& script = {})
    {
        // Needed before DoModal, because OnInitDialog already reads the check box through this
        // copy.
        dlg.config = config;
        shown = &dlg;
        // The script goes first, so whatever it changes or posts comes ahead of the final press of
        // Erase. The lambda holds references to locals of this call, which is enough because
        // DoModal returns before they end.
        dlg.onShown = [&](CScriptedErase& d) {
            if (script)
                script(d);
            d.click(config.eraseId);
        };
        const INT_PTR result = dlg.DoModal();
        shown = nullptr;
        return result;
    }

    // The blanking types (1 minimal, 0 whole disc) of the BLANK commands the drive received.
    std::vector<int> blanks()
    {
        std::vector<int> out;
        // Opcode 0xA1 is BLANK, and the low three bits of its second byte hold the type: a byte of
        // 0x11 gives 1.
        for (const aspi::sim::TraceEntry& t : sim.drive(0).trace())
            if (t.opcode() == 0xA1)
                out.push_back(t.cdb[1] & 7);
        return out;
    }
};

} // namespace

// Each variant is paired with one kind of erase, so two runs cover both dialogs and both blanking
// types.
TEST(EraseDlg, AnEraseRunsToItsEndInBothVariants)
{
    struct Case {
        const char* name;
        controls::EraseConfig config;
        bool quick;
    };
    for (const Case& c :
        { Case { "data, quick", kDataErase, true }, Case { "audio, whole disc", kAudioErase, false } }) {
        SCOPED_TRACE(c.name);
        EraseBench bench("cdrw");
        CScriptedErase dlg(&bench.main.writer, &bench.main.eraseEvent, &bench.main, c.config);
        EXPECT_EQ(dlg.eraseDone, bench.main.eraseEvent);
        const INT_PTR result = bench.run(dlg, c.config, [&](CScriptedErase& d) {
            // Quick is the default, so only the whole-disc case has to touch the check box.
            if (!c.quick)
                d.CheckDlgButton(c.config.quickEraseId, BST_UNCHECKED);
            // Pressed again, Cancel and the close box: none does anything while erasing.
            d.click(c.config.eraseId);
            d.click(c.config.eraseId);
            d.click(c.config.cancelId);
            d.PostMessage(WM_CLOSE);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.quickShown, UINT(BST_CHECKED));
        // Exactly one BLANK proves that the repeated presses started nothing, and its type proves
        // that the check box was read.
        EXPECT_EQ(bench.blanks(), std::vector<int> { c.quick ? 1 : 0 });
        EXPECT_EQ(bench.main.completions, 1);
        EXPECT_EQ(dlg.status, "Erase disk successful!");
        EXPECT_EQ(g_burnState, kBurnIdle);
        EXPECT_TRUE(bench.boxes.empty());
        EXPECT_EQ(WaitForSingleObject(bench.main.eraseEvent, 0), DWORD(WAIT_TIMEOUT)); // reset
    }
}

// The first two cases are refused before the erase starts; the other two fail during the wait, one
// through the error event and one through the time limit. IDCANCEL shows that the dialog was still
// open to be cancelled.
TEST(EraseDlg, FailuresAreShownAndTheDialogStaysOpen)
{
    struct Case {
        const char* name;
        const char* media;
        aspi::sim::DriveOptions options;
        bool eraseFails;
        bool neverEnds;
        const char* box;
    };
    const Case cases[] = {
        { "drive without CD-RW", "cdrw", writer_test::driveOption("cdrw-write", "0"), false, false,
            "Selected drive does not support Re-Writable discs." },
        { "CD-R", "cdr", {}, false, false, "Disc is not a Re-Writable disc." },
        { "erase fails", "cdrw", {}, true, false, "Error Erasing Disc!!" },
        { "never ends", "cdrw", {}, false, true, "Error Erasing Disc!!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EraseBench bench(c.media, c.options);
        if (c.eraseFails)
            bench.sim.drive(0).addFault(aspi::sim::Fault::eraseFailure());
        if (c.neverEnds) {
            // The limit is 20 minutes for a quick erase, so the fake clock has to move through the
            // waits instead of the test sitting them out.
            bench.main.signals = false;
            bench.clock.setAutoAdvanceWaits(true);
        }
        const ULONGLONG start = bench.clock.now();
        CScriptedErase dlg(&bench.main.writer, &bench.main.eraseEvent, &bench.main, kDataErase);
        // The user reads the box and presses Cancel, which now closes the dialog.
        EXPECT_EQ(bench.run(dlg, kDataErase), IDCANCEL);
        EXPECT_EQ(bench.boxes, std::vector<std::string> { c.box });
        EXPECT_EQ(g_burnState, kBurnIdle);
        if (c.eraseFails) {
            // Both late failures show the same box, so the recorded code tells that this one came
            // from the drive.
            EXPECT_EQ(bench.main.errors, std::vector<LONG> { 1036 });
        }
        if (c.neverEnds) {
            // Shows that the dialog gave up no earlier than its limit of 1200000 ms.
            EXPECT_GE(bench.clock.now() - start, ULONGLONG(CEraseDlg::kQuickEraseLimitMs));
        }
    }
}
