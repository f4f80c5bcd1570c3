// The main dialog: burning the layout, cancelling, erasing before a burn, ISO files, session
// import and the writer's events.
#include "controls/PopupMenus.h"
#include "controls/WriterErrors.h"
#include "controls/erase/EraseDlg.h"
#include "datadisc/TessalyApp.h"
#include "datadisc/TessalyDlg.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/controls/Static.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Sync.h"
#include "platform/win/wintypes.h"
#include "resources/tessaly/resource.h"

namespace
{

constexpr UINT_PTR kCancelTimer = 1001;
constexpr UINT_PTR kEraseTimer = 1002;
constexpr const char* kHint = "Drag && drop files and directory to the list.";
constexpr const char* kTooLarge = "The size of data , you want to burn , is larger than disk capability!";
constexpr const char* kIsoFilter = "ISO files (*.iso)|*.iso||";

} // namespace

void CTessalyDlg::PlaceProgress(int widthLess)
{
    CRect status;
    m_sizeText.GetWindowRect(&status);
    ScreenToClient(&status);
    CRect client;
    GetClientRect(&client);
    m_sizeText.ShowWindow(SW_HIDE);
    m_fileCount.ShowWindow(SW_HIDE);
    m_folderCount.ShowWindow(SW_HIDE);
    m_progress.MoveWindow(status.left, status.top, client.Width() - widthLess, status.Height());
    m_progress.ShowWindow(SW_SHOW);
}

void CTessalyDlg::BringStatusBack()
{
    m_progress.ShowWindow(SW_HIDE);
    m_sizeText.ShowWindow(SW_SHOW);
    m_fileCount.ShowWindow(SW_SHOW);
    m_folderCount.ShowWindow(SW_SHOW);
}

void CTessalyDlg::StartWriteSteps()
{
    m_writer.SetWriteMode(1);
    m_writer.SetCloseDisc(m_bCloseDisk);
    m_writer.SetBoolOption5(TRUE);
    m_writer.SetBoolOption9(TRUE);
    m_writer.SetVolumeLabel(m_strVolumeLabel);
    m_writer.SetBoolOption2(FALSE);
    m_writer.SetBoolOption3(FALSE);
    m_writer.PrepareWrite(TRUE);
    // The drive is fixed from here on: the write goes where the checks (and an erase) looked.
    EnableDriveControls(FALSE);
    m_bWriteFileErrorShown = FALSE;
    // Checking a large layout's files and building its image take a while, on a thread of the
    // writer's runner while the dialog waits.
    m_sizeText.SetWindowText("Preparing to Write....");
    BeginWaitCursor();
    const BOOL started = m_writer.StartWrite();
    EndWaitCursor();
    if (!started) {
        g_burnState = kBurnIdle;
        EnableDriveControls(TRUE);
        UpdateDiscInfo();
        // One box: the file the control refused goes with it, and its FileError is not shown
        // again when it arrives.
        CString file, reason;
        const long kind = m_writer.GetRefusedFile(&file, &reason);
        CString text = "Disc Write could not be started.";
        if (kind >= 0) {
            text = WithReason(WithReason(text, FormatFileError(kind, file)), reason);
            m_toldFileError = FormatFileError(kind, file);
        }
        AfxMessageBox(text, MB_ICONINFORMATION);
        return;
    }
    g_burnState = kBurnWriting;
    m_btnBurn.SetToolTipText("Cancel burning");
}

void CTessalyDlg::OnBurn()
{
    if (g_burnState == kBurnWriting) {
        if (AfxMessageBox("Do you want to cancel burning ?", MB_YESNO | MB_ICONINFORMATION) != IDYES)
            return;
        // The write may have ended while the question was open.
        if (g_burnState != kBurnWriting)
            return;
        g_burnState = kBurnCancelling;
        m_writer.AbortWrite();
        SetTimer(kCancelTimer, 200, nullptr);
        return;
    }
    if (g_burnState != kBurnIdle)
        return;
    UpdateData(TRUE);
    const long layoutBytes = m_writer.ConvertToBytes(m_writer.GetLayoutSize(), 1);
    if (layoutBytes <= 0) {
        AfxMessageBox("No Items selected!", MB_ICONINFORMATION);
        return;
    }
    if (m_nSelectedDrive == -1) {
        AfxMessageBox("A drive is not selected or does not exist.", MB_ICONINFORMATION);
        return;
    }
    if (!m_writer.IsWritableMediaLoaded()) {
        AfxMessageBox("Please Insert Writable Media before continuing!", MB_ICONINFORMATION);
        return;
    }
    // Every file must be there and as it was added before the disc is touched; the writer's
    // FileError names the first that is not.
    if (!m_writer.CheckLayoutSources())
        return;
    if (m_writer.GetDiscStatus() == 2) {
        EraseThenBurn();
        return;
    }
    if (layoutBytes > m_writer.ConvertToBytes(m_writer.GetFreeSpace(1), 1)) {
        AfxMessageBox(kTooLarge, MB_ICONINFORMATION);
        return;
    }
    // A new session without the earlier one imported shows none of the earlier files.
    const char* question = m_writer.GetDiscStatus() == 1 && !m_writer.HasImportedEntries()
        ? "The disk holds files of an earlier session. They will not be visible in the new session "
          "unless they are imported first (\"Import from disk\").\r\n\r\nDo you want to start burn?"
        : "Do you want to start burn?";
    if (AfxMessageBox(question, MB_YESNO) != IDYES)
        return;
    StartWriteSteps();
}

void CTessalyDlg::EraseThenBurn()
{
    // What the disc holds once erased, checked before anything on it is lost.
    const long capacity = m_writer.GetDiscCapacity(1);
    if (capacity > 0
        && m_writer.ConvertToBytes(m_writer.GetLayoutSize(), 1) > m_writer.ConvertToBytes(capacity, 1)) {
        AfxMessageBox(kTooLarge, MB_ICONINFORMATION);
        return;
    }
    if (AfxMessageBox("The disc is closed: it will be erased first and what it holds will be lost.\r\n\r\nDo "
                      "you want to start burning?",
            MB_YESNO)
        != IDYES)
        return;
    EnableDriveControls(FALSE);
    PlaceProgress(15);
    m_progress.SetPos(0);
    m_progress.caption = "Erasing";
    SetTimer(kEraseTimer, 1000, nullptr);
    g_burnState = kBurnErasing;
    auto eraseFailed = [this] {
        KillTimer(kEraseTimer);
        BringStatusBack();
        EnableDriveControls(TRUE);
        UpdateDiscInfo();
        g_burnState = kBurnIdle;
        AfxMessageBox("Error Erasing Disc!!", MB_ICONINFORMATION);
    };
    if (!m_writer.EraseDisc(TRUE)) {
        eraseFailed();
        return;
    }
    // Messages keep flowing while the erase runs; a failed erase ends as WriteError, which
    // leaves the erasing state.
    while (::WaitForSingleObject(m_hEraseEvent, 0) != WAIT_OBJECT_0) {
        if (g_burnState != kBurnErasing || !m_hWnd) {
            if (m_hWnd)
                eraseFailed();
            return;
        }
        AfxWaitAndPumpMessage();
    }
    ::ResetEvent(m_hEraseEvent);
    KillTimer(kEraseTimer);
    ::Sleep(1000);
    // The status texts describe the disc as it is now, blank.
    UpdateDiscInfo();
    if (m_writer.ConvertToBytes(m_writer.GetLayoutSize(), 1)
        > m_writer.ConvertToBytes(m_writer.GetFreeSpace(1), 1)) {
        AfxMessageBox(kTooLarge, MB_ICONINFORMATION);
        BringStatusBack();
        EnableDriveControls(TRUE);
        g_burnState = kBurnIdle;
        return;
    }
    UpdateData(TRUE);
    StartWriteSteps();
    if (g_burnState != kBurnWriting)
        BringStatusBack();
}

void CTessalyDlg::OnTimer(UINT_PTR id)
{
    if (id == kCancelTimer) {
        if (!m_progress.IsWindowVisible()) {
            m_sizeText.SetWindowText(" Please wait , writting canceling...");
            return;
        }
        const int position = m_progress.GetPos() - 1;
        m_progress.SetPos(position);
        m_progress.caption = "Canceling";
        if (position <= 0)
            BringStatusBack();
    } else if (id == kEraseTimer) {
        const int position = m_progress.GetPos() + 1;
        m_progress.SetPos(position > 100 ? 0 : position);
    }
    CDialog::OnTimer(id);
}

// ---------------------------------------------------------------- writer events

void CTessalyDlg::OnWritePreparing()
{
    m_nTrackCount = 1;
    m_sizeText.SetWindowText("Preparing to Write....");
    m_progress.SetPos(0);
    m_progress.caption = "Burning";
    EnableDriveControls(FALSE);
}

void CTessalyDlg::OnTrackWriteStart(short, LONG size)
{
    PlaceProgress(10);
    m_progress.SetPos(0);
    m_progress.caption = "Burning";
    m_nTrackSize = (int)size;
}

void CTessalyDlg::OnWriteProgress(short track, LONG done, short)
{
    if (m_nTrackSize <= 0 || m_nTrackCount <= 0)
        return;
    // In whole numbers, multiplied first: 29 of 100 shows 29.
    const long long percent = (long long)done * 100 / m_nTrackSize;
    m_progress.SetPos((int)((percent + (long long)(track - 1) * 100) / m_nTrackCount));
}

void CTessalyDlg::OnClosingSession()
{
    m_progress.caption = "Closing Session....";
    m_progress.Invalidate();
}

void CTessalyDlg::OnClosingDisc()
{
    m_progress.caption = "Closing Disc....";
    m_progress.Invalidate();
}

void CTessalyDlg::OnWriteComplete()
{
    BringStatusBack();
    m_sizeText.SetWindowText(kHint);
    EnableDriveControls(TRUE);
    AfxMessageBox("Writing is successful!", MB_ICONINFORMATION);
    if (!m_writer.GetBoolOption2())
        m_writer.FinishAfterWrite();
    g_burnState = kBurnIdle;
    m_btnBurn.SetToolTipText("Start burning");
}

void CTessalyDlg::OnWriteCancelled()
{
    KillTimer(kCancelTimer);
    g_burnState = kBurnIdle;
    UpdateDiscInfo();
    EnableDriveControls(TRUE);
    m_btnBurn.SetToolTipText("Start burning");
    if (m_progress.IsWindowVisible())
        BringStatusBack();
    AfxMessageBox("Writting canceled!", MB_ICONINFORMATION);
}

void CTessalyDlg::OnWriteError(LONG unused, LONG code)
{
    // One box per failure: a failed erase is reported by the erase that waits for it, a write
    // that failed on a local file by that file's error.
    // The drive's own report, when it gave one, follows the code's text.
    if (g_burnState != kBurnErasing && !m_bWriteFileErrorShown)
        AfxMessageBox(
            WithReason(GetWriterErrorText(unused, code), m_writer.GetEventReason()), MB_ICONINFORMATION);
    m_bWriteFileErrorShown = FALSE;
    EnableDriveControls(TRUE);
    BringStatusBack();
    UpdateDiscInfo();
    g_burnState = kBurnIdle;
    m_btnBurn.SetToolTipText("Start burning");
}

CString CTessalyDlg::FormatFileError(long kind, LPCTSTR file)
{
    const char* prefix = kind == 0 ? "Error opening file: "
        : kind == 1                ? "Error reading file: "
        : kind == 2                ? "Error writing file: "
        : kind == 4                ? "Error buffering file: "
                                   : nullptr;
    return prefix ? CString(prefix) + (file ? file : "") : CString();
}

CString CTessalyDlg::FileErrorNotImplementedText()
{
    return "File Error Not Implemented In This Version..";
}

void CTessalyDlg::OnFileError(LONG kind, LPCTSTR file)
{
    const CString text = FormatFileError(kind, file);
    // Already told with the refused start.
    if (!m_toldFileError.IsEmpty() && text == m_toldFileError) {
        m_toldFileError.Empty();
        return;
    }
    m_toldFileError.Empty();
    if (BurnWriteRunning())
        m_bWriteFileErrorShown = TRUE;
    // Why, when the control knows: a file whose content changed since it was added.
    AfxMessageBox(WithReason(text, m_writer.GetEventReason()), MB_ICONINFORMATION);
}

void CTessalyDlg::OnEraseComplete()
{
    ::SetEvent(m_hEraseEvent);
}

void CTessalyDlg::OnErase()
{
    if (g_burnState != kBurnIdle)
        return;
    CEraseDlg erase(&m_writer, &m_hEraseEvent, this);
    if (erase.DoModal() == IDOK)
        Refresh();
}

// ---------------------------------------------------------------- ISO files and import

void CTessalyDlg::OnIsoMenu()
{
    if (g_burnState != kBurnIdle)
        return;
    ShowDialogPopupMenu(this, IDR_ISO_MENU, TessalyApp() && TessalyApp()->m_bSkinLoaded == 1);
}

void CTessalyDlg::OnUpdateSaveToIso(CCmdUI* ui)
{
    ui->Enable(m_writer.GetLayoutSize() > 0);
}

void CTessalyDlg::OnUpdateImport(CCmdUI*)
{
}

void CTessalyDlg::OnSaveToIso()
{
    CFileDialog dialog(FALSE, "*.iso", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kIsoFilter, this);
    dialog.m_ofn.lpstrTitle = "select iso file";
    if (dialog.DoModal() != IDOK)
        return;
    delete m_pPleaseWaitDlg;
    m_pPleaseWaitDlg = new CPleaseWaitDlg(this);
    m_pPleaseWaitDlg->text = "Creating ISO file......";
    m_pPleaseWaitDlg->Create(IDD_PLEASE_WAIT, this);
    m_pPleaseWaitDlg->ShowWindow(SW_SHOW);
    m_pPleaseWaitDlg->CenterWindow();
    m_pPleaseWaitDlg->UpdateWindow();
    UpdateWindow();
    EnableDriveControls(FALSE);
    // The file carries the label shown in the dialog, as a burned disc does.
    UpdateData(TRUE);
    m_writer.SetVolumeLabel(m_strVolumeLabel);
    const BOOL ok = m_writer.CreateIsoImage(dialog.GetPathName());
    delete m_pPleaseWaitDlg;
    m_pPleaseWaitDlg = nullptr;
    AfxMessageBox(ok ? CString("ISO File Created successfully!")
                     : WithReason("Error creating ISO File.", m_writer.GetLastIsoFailure()),
        MB_ICONINFORMATION);
    EnableDriveControls(TRUE);
    UpdateDiscInfo();
}

void CTessalyDlg::OnBurnFromIso()
{
    CFileDialog dialog(TRUE, "*.iso", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kIsoFilter, this);
    dialog.m_ofn.lpstrTitle = "select iso file";
    if (dialog.DoModal() != IDOK)
        return;
    if (m_nSelectedDrive == -1) {
        AfxMessageBox("A drive is not selected or does not exist.", MB_ICONINFORMATION);
        return;
    }
    // "Finialize disk" holds for an image as for a layout.
    UpdateData(TRUE);
    m_writer.SetCloseDisc(m_bCloseDisk);
    EnableDriveControls(FALSE);
    m_bWriteFileErrorShown = FALSE;
    if (m_writer.WriteIsoImage(dialog.GetPathName())) {
        // The write runs like a layout burn: closing and other commands wait for its end. A
        // disc that cannot take the image ends it with the writer's reason (too large, not blank).
        g_burnState = kBurnWriting;
        m_btnBurn.SetToolTipText("Cancel burning");
    } else {
        AfxMessageBox("Error writing from ISO file.\r\nThe file is not an ISO 9660 image or cannot be read.",
            MB_ICONINFORMATION);
    }
    EnableDriveControls(TRUE);
}

void CTessalyDlg::OnImportFromDisc()
{
    if (AfxMessageBox(
            "Import previous data from disk will remove items in the main list,\r\n\r\n do you want to "
            "import disk data?",
            MB_YESNO)
        != IDYES)
        return;
    if (m_writer.ImportLastSession(TRUE))
        Refresh();
    else
        AfxMessageBox(WithReason("Previous disk data could not be imported", m_writer.GetLastImportFailure()),
            MB_ICONINFORMATION);
}
