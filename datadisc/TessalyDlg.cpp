// The main dialog: construction, controls, drives and speeds, the shown disc folder and the
// dialog's own window messages.
#include "datadisc/TessalyDlg.h"
#include "platform/mfc/EditKeys.h"

#include "controls/MinimisedIcon.h"
#include "controls/PopupMenus.h"
#include "controls/WriterErrors.h"
#include "datadisc/DiscPaths.h"
#include "datadisc/TessalyApp.h"
#include "datadisc/TessalySettings.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/outside/skin/SkinKit.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Sync.h"
#include "resources/tessaly/resource.h"
#include "writer/events/WriterEvent.h"

using writer::WriterEventId;

// Buttons and menu commands share handlers: IDC_DELETE and ID_DELETE_ROWS both reach
// OnDeleteItems. A handler that serves both must therefore not rely on which of the two sent it.
BEGIN_MESSAGE_MAP(CTessalyDlg, CDialog)
ON_CBN_SELCHANGE(IDC_DRIVE, OnSelchangeDrive)
ON_CBN_SELCHANGE(IDC_SPEED, OnSelchangeSpeed)
ON_CBN_SELCHANGE(IDC_PATH_COMBO, OnSelchangePath)
ON_EN_CHANGE(IDC_VOLUME_LABEL, OnVolumeLabelChange)
ON_NOTIFY(NM_DBLCLK, IDC_DISC_LIST, OnListDoubleClick)
ON_BN_CLICKED(IDC_UP_FOLDER, OnUpFolder)
ON_BN_CLICKED(IDC_NEW_FOLDER, OnNewFolder)
ON_COMMAND(ID_NEW_FOLDER, OnNewFolder)
ON_BN_CLICKED(IDC_DELETE, OnDeleteItems)
ON_COMMAND(ID_DELETE_ROWS, OnDeleteItems)
ON_NOTIFY(LVN_ENDLABELEDIT, IDC_DISC_LIST, OnEndLabelEdit)
ON_COMMAND(ID_RENAME, OnRename)
ON_UPDATE_COMMAND_UI(ID_RENAME, OnUpdateRename)
ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
ON_COMMAND(ID_REVERSE_SELECT, OnReverseSelect)
ON_NOTIFY(NM_RCLICK, IDC_DISC_LIST, OnListRClick)
ON_NOTIFY(LVN_KEYDOWN, IDC_DISC_LIST, OnListKeyDown)
ON_WM_INITMENUPOPUP()
ON_WM_SETFOCUS()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_ERASEBKGND()
ON_WM_SYSCOMMAND()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_DROPFILES()
ON_MESSAGE(WM_ADD_LOCAL_PATH, OnAddLocalPath)
ON_MESSAGE(WM_RUN_QUEUED_ADDS, OnRunQueuedAdds)
ON_BN_CLICKED(IDC_ADD_FILES, OnAddFiles)
ON_COMMAND(ID_ADD_FILES, OnAddFiles)
ON_COMMAND(ID_EDIT_COPY_ROWS, OnCopy)
ON_COMMAND(ID_EDIT_CUT_ROWS, OnCut)
ON_COMMAND(ID_EDIT_PASTE_ROWS, OnPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY_ROWS, OnUpdateHasRows)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT_ROWS, OnUpdateHasRows)
ON_UPDATE_COMMAND_UI(ID_DELETE_ROWS, OnUpdateHasRows)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE_ROWS, OnUpdatePaste)
ON_BN_CLICKED(IDC_BURN, OnBurn)
ON_BN_CLICKED(IDC_ERASE, OnErase)
ON_BN_CLICKED(IDC_ISO, OnIsoMenu)
ON_COMMAND(ID_SAVE_TO_ISO, OnSaveToIso)
ON_UPDATE_COMMAND_UI(ID_SAVE_TO_ISO, OnUpdateSaveToIso)
ON_COMMAND(ID_BURN_FROM_ISO, OnBurnFromIso)
ON_COMMAND(ID_IMPORT_FROM_DISC, OnImportFromDisc)
ON_UPDATE_COMMAND_UI(ID_IMPORT_FROM_DISC, OnUpdateImport)
ON_BN_CLICKED(IDC_SKIN, OnSkinMenu)
ON_COMMAND(ID_SKIN_NONE, OnSkinNone)
ON_COMMAND(ID_SKIN_DENVIOR, OnSkinDenvior)
ON_COMMAND(ID_SKIN_XPLUS, OnSkinXPlus)
ON_COMMAND(ID_SKIN_KROMO, OnSkinKromo)
ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpMenu)
ON_COMMAND(ID_HELP_CONTENT, OnHelpContent)
ON_COMMAND(ID_REPORT_BUGS, OnReportBugs)
ON_BN_CLICKED(IDC_ABOUT, OnAbout)
END_MESSAGE_MAP()

// The control's other events (WriterEvent3, 8, 13 to 16, 18 to 21, 24 and 25) have no handler
// and are dropped; WriterEvent25's flag stays as the control set it.
BEGIN_EVENTSINK_MAP(CTessalyDlg, CDialog)
ON_EVENT(CTessalyDlg, IDC_WRITER, DISPID(WriterEventId::ClosingDisc), OnClosingDisc, VTS_NONE)
ON_EVENT(CTessalyDlg, IDC_WRITER, DISPID(WriterEventId::ClosingSession), OnClosingSession, VTS_NONE)
ON_EVENT(CTessalyDlg, IDC_WRITER, DISPID(WriterEventId::EraseComplete), OnEraseComplete, VTS_NONE)
ON_EVENT(CTessalyDlg, IDC_WRITER, DISPID(WriterEventId::WriteCancelled), OnWriteCancelled, VTS_NONE)
ON_EVENT(CTessalyDlg, IDC_WRITER, DISPID(WriterEventId::WriteComplete), OnWriteComplete, VTS_NONE)
ON_EVENT(CTessalyDlg, IDC_WRITER, DISPID(WriterEventId::WritePreparing), OnWritePreparing, VTS_NONE)
ON_EVENT(CTessalyDlg, IDC_WRITER, DISPID(WriterEventId::TrackWriteStart), OnTrackWriteStart, VTS_I2 VTS_I4)
ON_EVENT(CTessalyDlg, IDC_WRITER, DISPID(WriterEventId::WriteProgress), OnWriteProgress, VTS_I2 VTS_I4 VTS_I2)
ON_EVENT(CTessalyDlg, IDC_WRITER, DISPID(WriterEventId::WriteError), OnWriteError, VTS_I4 VTS_I4)
ON_EVENT(CTessalyDlg, IDC_WRITER, writer::kLayoutEntryListedEvent, OnLayoutEntryListed,
    VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BOOL VTS_DATE VTS_I4)
ON_EVENT(CTessalyDlg, IDC_WRITER, DISPID(WriterEventId::FileError), OnFileError, VTS_I4 VTS_BSTR)
END_EVENTSINK_MAP()

CTessalyDlg::CTessalyDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    // The options are copied into members because the controls do not exist yet; DoDataExchange
    // moves them to the check boxes, and OnDestroy copies them back. Without a settings object the
    // members keep their defaults.
    if (const CTessalySettings* settings = TessalySettings()) {
        m_bBurnProof = settings->m_bBurnProof;
        m_bCacheImageFile = settings->m_bCacheImageFile;
        m_bCloseDisk = settings->m_bCloseDisk;
        m_bLongName = settings->m_bLongName;
        m_nSkin = settings->m_nSkin;
    }
    // The burn state is a global, not a member, so a new dialog has to put it back to idle itself.
    g_burnState = kBurnIdle;
    m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
}

// Frees what may be needed until the object itself goes. The File Explorer dialog is not here
// because OnDestroy has already deleted it.
CTessalyDlg::~CTessalyDlg()
{
    delete m_pPleaseWaitDlg;
    if (m_hAccel)
        ::DestroyAcceleratorTable(m_hAccel);
    if (m_hEraseEvent)
        ::CloseHandle(m_hEraseEvent);
}

// Runs at every UpdateData, not just the first. The first pass, made by CDialog::OnInitDialog,
// ties the control members to their windows; later passes only move the label and the check boxes
// between members and controls.
void CTessalyDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CAPACITY, m_capacityBar);
    DDX_Control(dx, IDC_ABOUT, m_btnAbout);
    DDX_Control(dx, IDC_SKIN, m_btnSkin);
    DDX_Control(dx, IDC_ISO, m_btnIso);
    DDX_Control(dx, IDC_BURN, m_btnBurn);
    DDX_Control(dx, IDC_HELP_BUTTON, m_btnHelp);
    DDX_Control(dx, IDC_ERASE, m_btnErase);
    DDX_Control(dx, IDC_ADD_FILES, m_btnAddFiles);
    DDX_Control(dx, IDC_FOLDER_COUNT, m_folderCount);
    DDX_Control(dx, IDC_FILE_COUNT, m_fileCount);
    DDX_Control(dx, IDC_SIZE_TEXT, m_sizeText);
    DDX_Control(dx, IDC_NEW_FOLDER, m_btnNewFolder);
    DDX_Control(dx, IDC_DELETE, m_btnDelete);
    DDX_Control(dx, IDC_UP_FOLDER, m_btnUp);
    DDX_Control(dx, IDC_PROGRESS, m_progress);
    DDX_Control(dx, IDC_DISC_LIST, m_list);
    DDX_Control(dx, IDC_SPEED, m_speedCombo);
    DDX_Control(dx, IDC_DRIVE, m_driveCombo);
    DDX_Control(dx, IDC_PATH_COMBO, m_pathCombo);
    DDX_Text(dx, IDC_VOLUME_LABEL, m_strVolumeLabel);
    DDX_Control(dx, IDC_WRITER, m_writer);
    DDX_Check(dx, IDC_BURN_PROOF, m_bBurnProof);
    DDX_Check(dx, IDC_CACHE_IMAGE, m_bCacheImageFile);
    DDX_Check(dx, IDC_CLOSE_DISC, m_bCloseDisk);
    DDX_Check(dx, IDC_LONG_NAME, m_bLongName);
    // The null test keeps the table from being loaded again at each exchange; the destructor frees
    // the one handle.
    if (!m_hAccel)
        m_hAccel = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_ACCELERATORS));
}

BOOL CTessalyDlg::OnInitDialog()
{
    // Has to come first: until its data exchange has run, m_writer, m_list and the other control
    // members have no window behind them, and the lines below use them.
    CDialog::OnInitDialog();
    AddAboutItemAndIcon(this, IDS_ABOUTBOX, m_hIcon);
    m_strVolumeLabel = m_writer.GetVolumeLabel();
    m_strDiscFolder = "\\";
    // The writer's long work (Save to ISO, the size of a large layout) keeps the window alive.
    m_writer.SetLongWorkRunner([this](const std::function<void()>& work) { RunLongWork(work); });
    // Also selects the first drive and fills its speeds, so m_nSelectedDrive is settled before the
    // capacity bar is set below. It stays -1 when there is no drive or the writer refuses it.
    FillDriveList();

    m_list.ModifyStyle(0, LVS_REPORT);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, "    File Name", LVCFMT_LEFT, 200);
    m_list.InsertColumn(1, "Type", LVCFMT_CENTER, 100);
    m_list.InsertColumn(2, "Size", LVCFMT_CENTER, 80);
    m_list.InsertColumn(3, "    Date", LVCFMT_LEFT, 310);
    m_list.SetupImageLists();

    // Joliet names hold 16 characters of a volume label (ISO 9660 ones 32): no more is taken.
    SendDlgItemMessage(IDC_VOLUME_LABEL, EM_LIMITTEXT, kVolumeLabelLimit);
    m_pathCombo.CreateImageList();
    m_pathCombo.ShowFolderLevels(m_strDiscFolder, m_strVolumeLabel);
    SetupButtons();
    // Shows the label read from the writer above and the options taken from the settings.
    UpdateData(FALSE);
    // An auto-reset event, created unsignalled: one wait that succeeds clears it again. The
    // destructor closes it.
    m_hEraseEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_sizeText.SetWindowText("Drag && drop files and directory to the list.");
    if (m_nSelectedDrive != -1)
        m_capacityBar.SetUsage(LayoutMegabytes(), FreeMegabytes());
    UpdateUpButton();
    // TRUE leaves it to Windows to put the focus on the first control.
    return TRUE;
}

namespace
{

// Blocks of 2048 bytes in megabytes, without the byte count's 2 GB ceiling.
float BlocksToMegabytes(long blocks)
{
    // 512 blocks make one megabyte, so 358400 blocks give 700. Multiplying in floating point keeps
    // large block counts from overflowing a 32-bit byte count.
    return float(blocks) * (2048.0f / 1048576.0f);
}

} // namespace

float CTessalyDlg::LayoutMegabytes()
{
    return BlocksToMegabytes(m_writer.GetLayoutSize());
}

float CTessalyDlg::FreeMegabytes()
{
    return BlocksToMegabytes(m_writer.GetFreeSpace(1));
}

// Gives each icon button its icon and tip from one table. The table is built anew at each call, so
// the burn button's tip follows BurnWriteRunning() as it is at that moment.
void CTessalyDlg::SetupButtons()
{
    struct Button {
        // A reference, so that the loop below changes the dialog's own button and not a copy.
        CIconButton& button;
        UINT icon;
        int size; // 0: the icon's own size
        const char* tip;
    };
    const Button buttons[] = {
        { m_btnNewFolder, IDI_NEW_FOLDER, 24, "Create folder" },
        { m_btnDelete, IDI_DELETE, 24, "Delete" },
        { m_btnUp, IDI_UP_FOLDER, 0, "Up folder" },
        { m_btnAddFiles, IDI_ADD_FILES, 48, "Add Files" },
        { m_btnBurn, IDI_BURN, 48, BurnWriteRunning() ? "Cancel burning" : "Start burning" },
        { m_btnErase, IDI_ERASE, 48, "Erase" },
        { m_btnSkin, IDI_SKIN, 48, "Change skin" },
        { m_btnHelp, IDI_HELP, 48, "Help..." },
        { m_btnAbout, IDI_ABOUT, 48, "About..." },
        { m_btnIso, IDI_ISO, 48, "Iso files..." },
    };
    for (const Button& b : buttons) {
        // The up button has size 0 and takes the branch without dimensions; the others pass 24 or
        // 48 as both width and height.
        if (b.size)
            b.button.SetIcons(b.icon, b.size, b.size, (int)b.icon, b.size, b.size);
        else
            b.button.SetIconPair(b.icon, (int)b.icon);
        b.button.SetToolTipText(b.tip, TRUE);
        SkinRemoveFromWindow(b.button.m_hWnd);
    }
}

// Adds one row per drive in the writer's order. OnSelchangeDrive hands the row number to
// SelectDrive as the drive's index, so sorting the combo box or leaving out a row here would
// select the wrong drive.
void CTessalyDlg::FillDriveList()
{
    m_driveCombo.SetCurSel(-1);
    // -1 means no drive: UpdateDiscInfo then does nothing, and OnInitDialog leaves the capacity
    // bar alone.
    m_nSelectedDrive = -1;
    const short count = m_writer.GetDriveCount();
    for (short i = 0; i < count; ++i) {
        m_driveCombo.AddString(
            m_writer.GetDriveName(i) + ": " + m_writer.GetDriveVendor(i) + " " + m_writer.GetDriveProduct(i));
    }
    if (m_driveCombo.GetCount() == 0) {
        // With what the drive scan said about drives it left out.
        AfxMessageBox(
            WithReason("There are no compatible CDR drives reported.\nSome older CDR drives are not "
                       "currently supported.",
                m_writer.GetDriveScanReport()),
            MB_ICONINFORMATION);
        return;
    }
    m_driveCombo.SetCurSel(0);
    // SetCurSel sends no selection message, so the handler is called directly to select the drive
    // in the writer.
    OnSelchangeDrive();
}

void CTessalyDlg::OnSelchangeDrive()
{
    // The drive stays fixed from an accepted burn or erase to its end.
    if (g_burnState != kBurnIdle) {
        m_driveCombo.SetCurSel(m_nSelectedDrive);
        return;
    }
    m_nSelectedDrive = m_driveCombo.GetCurSel();
    // If the writer refuses the drive, the combo box still shows its row, but the dialog counts as
    // having no drive. The speed list is filled again in either case.
    if (!m_writer.SelectDrive((short)m_nSelectedDrive))
        m_nSelectedDrive = -1;
    FillSpeedList();
}

// Rebuilds the speeds for the current drive, fastest first, and keeps each speed as its row's item
// data, so OnSelchangeSpeed need not parse the text.
void CTessalyDlg::FillSpeedList()
{
    int n = m_writer.GetMaxWriteSpeed();
    m_speedCombo.ResetContent();
    if (n <= 0) {
        // Item data 0 marks the list as having no real speeds; OnSelchangeSpeed tests for it.
        m_speedCombo.SetItemData(m_speedCombo.AddString("Default"), 0);
    } else {
        while (n > 0) {
            CString text;
            text.Format("%dx", n);
            m_speedCombo.SetItemData(m_speedCombo.AddString(text), (DWORD_PTR)n);
            // Steps of 4 down to 4, then halves: 16 gives 16, 12, 8, 4, 2 and 1, while 10 gives
            // 10, 6, 2 and 1. Halving 1 gives 0, which ends the loop.
            n = n > 4 ? n - 4 : n / 2;
        }
    }
    m_speedCombo.SetCurSel(0);
    // Called directly because SetCurSel sends no message; this passes the fastest speed to the
    // writer.
    OnSelchangeSpeed();
}

void CTessalyDlg::OnSelchangeSpeed()
{
    // Row 0 holds 0 only when it is the Default row, and then the writer's speed is left as it is.
    if (m_speedCombo.GetItemData(0) == 0)
        return;
    const int row = m_speedCombo.GetCurSel();
    if (row >= 0)
        m_writer.SetWriteSpeed((short)m_speedCombo.GetItemData(row));
}

void CTessalyDlg::EnableDriveControls(BOOL enable)
{
    m_pathCombo.EnableWindow(enable);
    m_driveCombo.EnableWindow(enable);
    m_speedCombo.EnableWindow(enable);
}

// The listing fires OnLayoutEntryListed for each entry before it returns, and that handler adds
// the rows. It builds folder paths from m_strDiscFolder, not from the argument, so the two must
// name the same folder.
void CTessalyDlg::ShowDiscFolder(const CString& folder)
{
    BeginWaitCursor();
    m_list.DeleteAllItems();
    // Redrawing is off while rows arrive, so a large folder is painted once and not row by row. It
    // must be turned on again, or the list would stay frozen.
    m_list.SetRedraw(FALSE);
    m_writer.ListLayoutFolder(folder);
    m_list.SetRedraw(TRUE);
    EndWaitCursor();
}

// To be called after the layout changes, as AddPathsNow does: it lists the shown folder again,
// then brings the totals up to date.
void CTessalyDlg::Refresh()
{
    ShowDiscFolder(m_strDiscFolder);
    UpdateDiscInfo();
    Invalidate(TRUE);
}

void CTessalyDlg::UpdateDiscInfo()
{
    // Free space and disc status belong to a drive, so without one the texts stay as they are.
    if (m_nSelectedDrive == -1)
        return;
    const float freeMB = FreeMegabytes();
    // Read once, so that the test for an empty layout and the megabytes shown come from the same
    // number.
    const long layoutBlocks = m_writer.GetLayoutSize();
    const float layoutMB = BlocksToMegabytes(layoutBlocks);
    m_capacityBar.SetUsage(layoutMB, freeMB);
    // An empty layout brings back the hint and clears both counts; the status texts below are for
    // a layout with content.
    if (layoutBlocks <= 0) {
        m_sizeText.SetWindowText("Drag && drop files and directory to the list.");
        m_fileCount.SetWindowText("");
        m_folderCount.SetWindowText("");
        return;
    }
    CString text;
    // A disc whose last write failed takes no more either, but it was never closed.
    if (m_writer.GetDiscStatus() == 2 && m_writer.IsDiscIncomplete())
        text.Format("Disk holds an unfinished session and takes no more data,After burn disk size will be: "
                    "%.02f MB ",
            layoutMB);
    else if (m_writer.GetDiscStatus() == 2)
        text.Format("Disk has been closed,After burn disk size will be: %.02f MB ", layoutMB);
    else
        text.Format("After burn disk size will be: %.02f MB, Free disk space: %.02f MB", layoutMB, freeMB);
    m_sizeText.SetWindowText(text);
    text.Format("Files: %d", (int)m_writer.GetLayoutFileCount());
    m_fileCount.SetWindowText(text);
    text.Format("Directories: %d", (int)m_writer.GetLayoutFolderCount());
    m_folderCount.SetWindowText(text);
}

// Receives each entry of a ListLayoutFolder call, which has two uses: filling the list and copying
// a layout folder. m_layoutCopy.Active() tells them apart.
void CTessalyDlg::OnLayoutEntryListed(
    LPCTSTR, LPCTSTR entryPath, LPCTSTR name, LPCTSTR localPath, BOOL folder, DATE modified, LONG size)
{
    // Set by CopyLayoutFolder around its listing. CopyListedEntry lists subfolders in turn, so
    // this handler is entered again, one level deeper, before the outer call returns.
    if (m_layoutCopy.Active()) {
        CopyListedEntry(entryPath, name, localPath, folder);
        return;
    }
    const CString local = localPath ? localPath : "";
    // The row's path says where the entry comes from: an entry with a local source uses that path,
    // a folder made in the layout its disc path, and an imported file the path from the event.
    // OnCopy relies on this to leave out files that have no local source.
    const CString rowPath = !local.IsEmpty() ? local
        : folder                             ? JoinDiscPath(m_strDiscFolder, name)
                                             : CString(entryPath);
    m_list.AddRow(rowPath, name, folder ? 1 : 0, modified, (long)size);
}

// ---------------------------------------------------------------- window messages

BOOL CTessalyDlg::PreTranslateMessage(MSG* msg)
{
    // Keys typed into the volume label (or a rename) are the edit's.
    if (m_hAccel && !::IsEditKeyMessage(msg) && ::TranslateAccelerator(m_hWnd, m_hAccel, msg))
        return TRUE;
    // CDialog would turn Escape into OnCancel and Enter into the default button, either of which
    // could close the window. Accelerators are tried first, so a shortcut on these keys would
    // still work.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CTessalyDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Dropping the message keeps the dialog, and the members that running work uses, in place.
    // OnCancel repeats the test for a close that arrives as a cancel command and not as WM_CLOSE.
    if (message == WM_CLOSE && (g_burnState != kBurnIdle || m_longWork.Running()))
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CTessalyDlg::OnCancel()
{
    // The caption button's close: refused while a write, an erase or long work runs.
    if (g_burnState != kBurnIdle || m_longWork.Running())
        return;
    // Ends DoModal, and with it the program, since InitInstance returns right after.
    CDialog::OnCancel();
}

void CTessalyDlg::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CDialog::OnInitMenuPopup(popup, index, sysMenu);
    // The system menu is left out: its items are Windows' own commands, not those of the update
    // handlers in the message map.
    if (!sysMenu)
        UpdateMenuItems(this, popup);
}

void CTessalyDlg::OnSetFocus(CWnd* old)
{
    CDialog::OnSetFocus(old);
    SetForegroundWindow();
}

void CTessalyDlg::OnPaint()
{
    // When no icon was painted, the base class must handle the message; a paint request that
    // nobody answers is sent again and again.
    if (!PaintMinimisedIcon(this, m_hIcon))
        CDialog::OnPaint();
}

HCURSOR CTessalyDlg::OnQueryDragIcon()
{
    // Windows lets icon and cursor handles stand in for each other, so the cast is enough.
    return (HCURSOR)m_hIcon;
}

BOOL CTessalyDlg::OnEraseBkgnd(CDC* dc)
{
    return CDialog::OnEraseBkgnd(dc);
}

// Saves the dialog's state while its controls still exist, since a parent gets WM_DESTROY before
// its children are destroyed. The settings object is only filled here; ExitInstance writes it out
// later.
void CTessalyDlg::OnDestroy()
{
    // Has to precede the copying below, because the members do not follow the check boxes by
    // themselves.
    UpdateData(TRUE);
    if (CTessalySettings* settings = TessalySettings()) {
        settings->m_bBurnProof = m_bBurnProof != 0;
        settings->m_bCacheImageFile = m_bCacheImageFile != 0;
        settings->m_bCloseDisk = m_bCloseDisk != 0;
        settings->m_bLongName = m_bLongName != 0;
        settings->m_nSkin = m_nSkin;
    }
    // OnAddFiles creates this window under the desktop, so it is not destroyed along with this
    // dialog. It also holds this dialog's handle and must not outlive it.
    if (m_pExplorerDlg) {
        delete m_pExplorerDlg;
        m_pExplorerDlg = nullptr;
    }
    // The runner captured this dialog's pointer; clearing it keeps the writer from calling into a
    // dialog that is going away.
    m_writer.SetLongWorkRunner({});
    CDialog::OnDestroy();
}
