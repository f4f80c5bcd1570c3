// The main dialog's burn, cancel and erase commands, the writer's events, the cancel timer, the
// settings hand-back and the keyboard filter.
#include "audiocd/CantrelDlg.h"
#include "audiocd/CantrelSettings.h"
#include "audiocd/PreviewQueue.h"
#include "controls/WriterErrors.h"
#include "controls/erase/EraseDlg.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Sync.h"
#include "platform/win/wintypes.h"
#include "resources/cantrel/resource.h"

namespace
{

// Modal: the calling handler goes on only once the user has closed the box, so whatever it does
// after a notice waits for that.
void notice(CWnd* owner, const CString& text)
{
    owner->MessageBox(text, AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
}

// The list's MP3s that are damaged or cut short, one line each; "" when there are none.
CString damagedTracks(CCDWriterXP& writer, CListCtrl& list)
{
    CString lines;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        // Rows count from 0 and the writer's tracks from 1. The result is a set of bits, so a
        // track with the value 3 gets both lines.
        const long damage = writer.GetTrackDamage((short)(row + 1));
        if (damage & 1)
            lines += "\n" + list.GetItemText(row, 1) + " (damaged frames are left out)";
        if (damage & 2)
            lines += "\n" + list.GetItemText(row, 1) + " (the file ends early)";
    }
    return lines;
}

} // namespace

void CCantrelDlg::EnableDriveControls(BOOL enable)
{
    m_driveBox.EnableWindow(enable);
    m_speedBox.EnableWindow(enable);
}

// One button both starts and cancels a burn, chosen by g_burnState. A start goes through the
// checks in turn, and the first that fails tells the user and returns with the state still idle.
void CCantrelDlg::OnBurn()
{
    if (g_burnState == kBurnWriting) {
        if (MessageBox("Do you want to cancel burning ?", AfxGetAppName(), MB_YESNO | MB_ICONINFORMATION)
            != IDYES)
            return;
        // The write may have ended while the question was open.
        if (g_burnState != kBurnWriting)
            return;
        // From here further presses return at the test below, until one of the writer's ending
        // events puts the state back to idle.
        g_burnState = kBurnCancelling;
        m_writer.AbortWrite();
        SetTimer(kCancelTimer, kCancelTimerMs, nullptr);
        return;
    }
    if (g_burnState == kBurnCancelling)
        return;
    UpdateData(TRUE);
    if (m_writer.GetTotalTime() <= 0) {
        notice(this, "Please select music to be burned!");
        return;
    }
    if (m_nSelectedDrive == -1) {
        notice(this, "A drive is not selected or does not exist.");
        return;
    }
    if (!m_writer.IsWritableMediaLoaded()) {
        notice(this, "Please load an empty disc for recording.");
        return;
    }
    // Only status 0 lets the burn go on; any other value counts as a disc that is not empty.
    if (m_writer.GetDiscStatus() != 0) {
        notice(this, "Please insert an empty disc for recording.");
        return;
    }
    // Damage is a warning and not a refusal: after the box the burn goes on to the confirmation,
    // where the user can still say No.
    if (const CString damaged = damagedTracks(m_writer, m_list); !damaged.IsEmpty())
        notice(this, "These music files are damaged; what can be decoded of them is burned:" + damaged);
    // The writer's options are set anew for each burn, before PrepareWrite. A No to the question
    // that follows leaves g_burnState and the drive controls as they were.
    m_writer.SetBoolOption6(FALSE);
    m_writer.SetWriteMode(0);
    m_writer.SetBoolOption2(FALSE);
    m_writer.SetCloseDisc(TRUE);
    m_writer.SetBoolOption5(TRUE);
    m_writer.PrepareWrite(TRUE);
    if (MessageBox(
            "Make sure your time to burn do not exceed the \ndimension \t\tof the disk,or burning will "
            "FAIL!\nCD burning will be started?",
            "Burn disk confirmation", MB_YESNO)
        != IDYES)
        return;
    // Cleared before the start, as a flag left over from an earlier write would keep this write's
    // first error from being shown.
    m_bFileErrorShown = false;
    if (!m_writer.StartWrite()) {
        notice(this, "Disc Write could not be started.");
        return;
    }
    // Set only after a successful start: a failed one returns above with the state idle, so the
    // button can be pressed again.
    g_burnState = kBurnWriting;
    // The write keeps its drive and speed to its end.
    EnableDriveControls(FALSE);
}

void CCantrelDlg::OnTimer(UINT_PTR id)
{
    // While a cancel is pending the bar runs backwards one step per tick. From 50 that takes 50
    // ticks of 200 ms, about 10 seconds; then the bar gives way to the status line, and the next
    // tick writes the waiting text there. The countdown does not measure the writer's work;
    // OnWriteCancelled ends it whenever the writer is done.
    if (id == kCancelTimer) {
        if (!m_progress.IsWindowVisible()) {
            m_strStatus = " Please wait , writting canceling...";
            SetDlgItemText(IDC_STATUS, m_strStatus);
        } else {
            const int position = m_progress.GetPos() - 1;
            m_progress.SetPos(position);
            if (position <= 0) {
                m_progress.ShowWindow(SW_HIDE);
                GetDlgItem(IDC_STATUS)->ShowWindow(SW_SHOW);
            }
        }
    }
    CDialog::OnTimer(id);
}

void CCantrelDlg::OnTrackWriteStart(short, LONG size)
{
    CWnd* status = GetDlgItem(IDC_STATUS);
    CRect place, client;
    status->GetWindowRect(&place);
    // GetWindowRect gives screen coordinates while MoveWindow wants those of the dialog's client
    // area.
    ScreenToClient(&place);
    GetClientRect(&client);
    // The bar takes over the place of the status line, which is hidden meanwhile; the handlers
    // that end a write swap the two back.
    m_progress.MoveWindow(place.left, place.top, client.Width() - 15, place.Height());
    status->ShowWindow(SW_HIDE);
    m_progress.ShowWindow(SW_SHOW);
    m_progress.SetPos(0);
    // The size must be stored before the first progress event of the track, since Position()
    // divides by it.
    m_burnProgress.StartTrack(size);
}

void CCantrelDlg::OnWriteProgress(short track, LONG done, short)
{
    // The control reports sizes above 0 and at least one track; anything else shows nothing.
    const int position = m_burnProgress.Position(track, done);
    if (position >= 0)
        m_progress.SetPos(position);
}

void CCantrelDlg::OnClosingTrack(short)
{
    m_strStatus = "Closing Track....";
    SetDlgItemText(IDC_STATUS, m_strStatus);
}

// The state goes idle only after the box is closed and the writer has finished, so until then
// OnCancel and OnErase still turn the user away.
void CCantrelDlg::OnWriteComplete()
{
    GetDlgItem(IDC_STATUS)->ShowWindow(SW_SHOW);
    m_progress.ShowWindow(SW_HIDE);
    m_strStatus = "Writing Completed....";
    SetDlgItemText(IDC_STATUS, m_strStatus);
    notice(this, "Writing is successful!");
    // OnBurn sets this option to FALSE, so a burn started there ends with FinishAfterWrite unless
    // the option was changed since.
    if (!m_writer.GetBoolOption2())
        m_writer.FinishAfterWrite();
    g_burnState = kBurnIdle;
    EnableDriveControls(TRUE);
}

void CCantrelDlg::OnWriteCancelled()
{
    // Without this the timer would go on writing its waiting text over the status line that
    // RefreshTrackList brings up to date.
    KillTimer(kCancelTimer);
    g_burnState = kBurnIdle;
    RefreshTrackList();
    EnableDriveControls(TRUE);
    if (m_progress.IsWindowVisible()) {
        m_progress.ShowWindow(SW_HIDE);
        GetDlgItem(IDC_STATUS)->ShowWindow(SW_SHOW);
    }
    notice(this, "Writting canceled!");
}

void CCantrelDlg::OnWriteError(LONG first, LONG code)
{
    // A failed erase is reported once, by the Erase dialog waiting for it; a write ended by a
    // file error was reported by that file's box.
    const bool erasing = g_burnState == kBurnErasing;
    if (!erasing && !m_bFileErrorShown)
        notice(this, WithReason(GetWriterErrorText(first, code), m_writer.GetEventReason()));
    // The flag covers one write only, so it is cleared whether or not it kept a box from showing.
    m_bFileErrorShown = false;
    EnableDriveControls(TRUE);
    GetDlgItem(IDC_STATUS)->ShowWindow(SW_SHOW);
    m_progress.ShowWindow(SW_HIDE);
    g_burnState = kBurnIdle;
    // The status line tells what the disc holds now, not the last step of the write.
    if (!erasing)
        RefreshTrackList();
}

// Kind 3, like any value not listed, gives an empty text.
CString CCantrelDlg::FormatFileError(LONG kind, LPCTSTR file)
{
    switch (kind) {
    case 0:
        return CString("Error opening file: ") + file;
    case 1:
        return CString("Error reading file: ") + file;
    case 2:
        return CString("Error writing file: ") + file;
    case 4:
        return CString("Error buffering file: ") + file;
    default:
        return CString();
    }
}

void CCantrelDlg::OnFileError(LONG kind, LPCTSTR file)
{
    notice(this, WithReason(FormatFileError(kind, file), m_writer.GetEventReason()));
    // Raised only during a write, where OnWriteError reads and clears it instead of opening a
    // second box for the same failure.
    if (BurnWriteRunning())
        m_bFileErrorShown = true;
}

void CCantrelDlg::OnEraseComplete()
{
    // Wakes the Erase dialog, which was given this event by OnErase. It is an auto-reset event, so
    // one signal releases one wait and needs no reset.
    SetEvent(m_hEraseEvent);
}

void CCantrelDlg::OnErase()
{
    // The writer serves one job at a time: no erase begins while a disc is being written or a
    // cancel is pending.
    if (g_burnState != kBurnIdle)
        return;
    CEraseDlg erase(&m_writer, &m_hEraseEvent, this);
    if (erase.DoModal() == IDOK)
        RefreshTrackList(); // the free time of the erased disc
}

// The check boxes are read while their windows still exist. The values go into the shared settings
// object, which CCantrelApp::ExitInstance later saves to disk; without such an object they are
// dropped.
void CCantrelDlg::OnDestroy()
{
    UpdateData(TRUE);
    if (CCantrelSettings* settings = CantrelSettings()) {
        settings->m_bBurnProof = m_bBurnProof != 0;
        settings->m_bCacheImageFile = m_bCacheFile != 0;
        settings->m_nSkin = m_nSkin;
    }
    KillTimer(kCancelTimer);
    // A preview still playing would end into a freed queue.
    if (m_pPreviewQueue)
        m_pPreviewQueue->Stop();
    delete m_pPreviewQueue;
    // Set to null so that the destructor's delete does nothing.
    m_pPreviewQueue = nullptr;
    // The runner holds a pointer to this dialog, so it is taken away before the dialog goes.
    m_writer.SetLongWorkRunner({});
    CDialog::OnDestroy();
}

BOOL CCantrelDlg::PreTranslateMessage(MSG* msg)
{
    // Swallowed before the dialog manager sees them: Escape would otherwise arrive as OnCancel,
    // and Enter as OnOK or a press of the default button.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}
