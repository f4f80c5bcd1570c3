/*
 * Runs one disc erase from a modal dialog. The button handler checks the drive and the disc,
 * starts the erase and then pumps messages itself until it ends. The global burn state ties the
 * parts together: it blocks a second start and Cancel, and its leaving "erasing" tells the wait
 * that the erase failed. Success comes only through the event.
 */
#include "controls/erase/EraseDlg.h"

#include "controls/BurnState.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Sync.h"
#include "writer/hosted/CDWriterXP.h"

// With a null pointer there is no event to wait on, so an erase can then end only as failed.
CEraseDlg::CEraseDlg(
    CCDWriterXP* theWriter, HANDLE* theEraseDone, CWnd* parent, const controls::EraseConfig& config)
    : CDialog(config.dialogId, parent)
    , eraseDone(theEraseDone ? *theEraseDone : nullptr)
    , writer(theWriter)
    , config_(config)
{
}

void CEraseDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, config_.quickEraseId, quickErase);
    DDX_Text(dx, config_.statusId, status);
}

BOOL CEraseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The base call has already filled the controls with the member's FALSE, so the new default
    // needs a second transfer.
    quickErase = TRUE;
    UpdateData(FALSE);
    return TRUE;
}

LRESULT CEraseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Dropped in every state, idle too; the dialog is left through Cancel, Escape or a completed
    // erase.
    if (message == WM_CLOSE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CEraseDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        if (id == config_.eraseId) {
            OnErase();
            return TRUE;
        }
        if (id == config_.cancelId) {
            OnCancelButton();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Escape, like the Cancel button, does nothing while the disc is being erased.
void CEraseDlg::OnCancel()
{
    OnCancelButton();
}

void CEraseDlg::OnCancelButton()
{
    if (g_burnState != kBurnErasing)
        EndDialog(IDCANCEL);
}

void CEraseDlg::fail(const char* text)
{
    // Idle is set before the box appears, so Cancel works again as soon as the user can reach it.
    g_burnState = kBurnIdle;
    AfxMessageBox(text, MB_ICONINFORMATION);
}

void CEraseDlg::OnErase()
{
    if (g_burnState == kBurnErasing)
        return;
    // Must precede the wait, which takes any other state as a failure.
    g_burnState = kBurnErasing;
    // Reads the user's check box now; the later transfers that show the status write it back too.
    UpdateData(TRUE);
    if (!writer || !writer->DriveSupports(7))
        return fail("Selected drive does not support Re-Writable discs.");
    if (!writer->IsDiscRewritable())
        return fail("Disc is not a Re-Writable disc.");
    const BOOL quick = quickErase;
    if (!writer->EraseDisc(quick))
        return fail("Error Erasing Disc!!");
    status = "Erasing disk , please wait...";
    UpdateData(FALSE);
    if (!waitForErase(quick ? kQuickEraseLimitMs : kFullEraseLimitMs)) {
        status.Empty();
        UpdateData(FALSE);
        return fail("Error Erasing Disc!!");
    }
    status = "Erase disk successful!";
    g_burnState = kBurnIdle;
    UpdateData(FALSE);
    Sleep(2000);
    // A manual-reset event left signalled would end the next erase's wait at once.
    ResetEvent(eraseDone);
    EndDialog(IDOK);
}

bool CEraseDlg::waitForErase(DWORD limitMs)
{
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    for (;;) {
        // Tested before the state and the deadline, so a completion that is already signalled wins
        // over both.
        if (eraseDone && WaitForSingleObject(eraseDone, 0) == WAIT_OBJECT_0)
            return true;
        // The main window's WriteError handler puts the state back to idle.
        if (g_burnState != kBurnErasing)
            return false;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        // Sleeps until the event, a message or the deadline, and the loop then finds out which.
        // The remaining time is above zero here and no more than limitMs, so it fits a DWORD.
        MsgWaitForMultipleObjects(eraseDone ? 1 : 0, &eraseDone, FALSE, DWORD(deadline - now), QS_ALLINPUT);
    }
}
