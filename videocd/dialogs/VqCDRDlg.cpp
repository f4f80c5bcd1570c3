/*
 * Sets up and tears down the burner's main window and answers its plain controls. The constructor
 * reads the settings and builds the project before a window exists; OnInitDialog then prepares the
 * list, starts the engine thread and lists the drives, and the first paint dresses the buttons.
 * The destructor writes the choices back to the settings before it stops the engine and frees the
 * models and dialogs. Two members steer much of this: videoType, whose address the project is
 * given, and closing, without which OnOK and OnCancel do nothing.
 */
#include "videocd/dialogs/VqCDRDlg.h"

#include "controls/MinimisedIcon.h"
#include "controls/SettingsSave.h"
#include "engine/drivers/DeviceDrivers.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/outside/HtmlHelp.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"
#include "resources/morvell/resource.h"
#include "videocd/dialogs/Dialogs.h"
#include "videocd/project/Settings.h"
#include "videocd/project/VcdProject.h"

#include <cerrno>

HWND g_mainWindow = nullptr;
// Zero until the constructor registers the message. The message map names this variable instead of
// a constant because the number is known only at run time.
UINT g_imagerMessage = 0;

namespace
{

// The engine thread's ready wait, in milliseconds.
constexpr DWORD kEngineStartTimeout = 30000;

struct ButtonSetup {
    int id;
    UINT icon;
    int size; // 0: the size stored in the resource
    const char* tip;
};

// SetupButtons walks these rows and looks each control up by its id, so their order is free and a
// row without a control is skipped.
const ButtonSetup kButtons[] = {
    { IDC_CLEAR_LIST, IDI_CLEAR, 16, "Clean the movies list" },
    { IDC_OPEN_LIST, IDI_OPEN, 16, "Open a s/vcd movies list" },
    { IDC_SAVE_LIST, IDI_SAVE, 16, "Save s/vcd movies list" },
    { IDC_ADD_FILES, IDI_ADD, 0, "Add mpeg files to list" },
    { IDC_ERASE, IDI_ERASE, 48, "Erase the disc" },
    { IDC_COMMANDS, IDI_COMMANDS, 48, "Commands" },
    { IDC_BURN, IDI_BURN, 48, "Burn files to S/VCD" },
    { IDC_DISC_INFO, IDI_DISC_INFO, 48, "Get disc information" },
    { IDC_COPY_DISC, IDI_COPY_DISC, 48, "Copy disc" },
    { IDC_ABOUT, IDI_ABOUT, 48, "About" },
    { IDC_HELP_BUTTON, IDI_HELP, 48, "Help" },
    { IDC_HOME_PAGE, IDI_HOME, 24, "Home page" },
    { IDC_MOVE_TOP, IDI_MOVE_TOP, 0, "Move top" },
    { IDC_MOVE_UP, IDI_MOVE_UP, 0, "Move up" },
    { IDC_MOVE_DOWN, IDI_MOVE_DOWN, 0, "Move down" },
    { IDC_MOVE_BOTTOM, IDI_MOVE_BOTTOM, 0, "Move bottom" },
    { IDC_REMOVE, IDI_REMOVE, 0, "Remove selected item" },
};

} // namespace

// Burn, erase, open, about, home page and help share one handler between button and command.
// Saving and clearing the list have a separate handler for the command.
BEGIN_MESSAGE_MAP(CVqCDRDlg, CBitmapBgDialog)
ON_MESSAGE(WM_CDR_LOG, OnCdrLog)
ON_MESSAGE(WM_MORVELL_SETUP_BUTTONS, OnSetupButtonsMessage)
ON_REGISTERED_MESSAGE(g_imagerMessage, OnImagerNotify)
ON_MESSAGE(WM_MORVELL_JOB_DONE, OnJobDone)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_DROPFILES()
ON_BN_CLICKED(IDC_ADD_FILES, OnAddFiles)
ON_BN_CLICKED(IDC_MOVE_UP, OnMoveUp)
ON_BN_CLICKED(IDC_MOVE_TOP, OnMoveTop)
ON_BN_CLICKED(IDC_MOVE_DOWN, OnMoveDown)
ON_BN_CLICKED(IDC_MOVE_BOTTOM, OnMoveBottom)
ON_BN_CLICKED(IDC_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_CLEAR_LIST, OnClearList)
ON_BN_CLICKED(IDC_OPEN_LIST, OnOpenList)
ON_BN_CLICKED(IDC_SAVE_LIST, OnSaveList)
ON_CBN_SELCHANGE(IDC_DEVICE, OnDeviceChange)
ON_CBN_SELCHANGE(IDC_VIDEO_TYPE, OnVideoTypeChange)
ON_BN_CLICKED(IDC_BURN, OnBurn)
ON_BN_CLICKED(IDC_COMMANDS, OnCommandsButton)
ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelp)
ON_BN_CLICKED(IDC_HOME_PAGE, OnHomePage)
ON_BN_CLICKED(IDC_ABOUT, OnAbout)
ON_BN_CLICKED(IDC_ERASE, OnErase)
ON_BN_CLICKED(IDC_DISC_INFO, OnDiscInfo)
ON_BN_CLICKED(IDC_COPY_DISC, OnCopyDisc)
ON_COMMAND(ID_CMD_IMAGE_FROM_LIST, OnGenerateImageFromList)
ON_COMMAND(ID_CMD_IMAGE_FROM_DISC, OnGenerateImageFromDisc)
ON_COMMAND(ID_CMD_BURN_FROM_IMAGE, OnBurnFromImage)
ON_COMMAND(ID_CMD_BURN_AND_SAVE_IMAGE, OnBurnAndSaveImage)
ON_COMMAND(ID_CMD_ERASE, OnErase)
ON_COMMAND(ID_CMD_BURN, OnBurn)
ON_COMMAND(ID_CMD_SAVE_LIST, OnSaveListCommand)
ON_COMMAND(ID_CMD_OPEN_LIST, OnOpenList)
ON_COMMAND(ID_CMD_CLEAR_LIST, OnClearListCommand)
ON_COMMAND(ID_CMD_ABOUT, OnAbout)
ON_COMMAND(ID_CMD_HOME_PAGE, OnHomePage)
ON_COMMAND(ID_HELP_FINDER, OnHelp)
END_MESSAGE_MAP()

CVqCDRDlg::CVqCDRDlg(MorvellSettings& settings, const MorvellCommandLine& commandLine, CWnd* parent)
    : CBitmapBgDialog(IDD, parent)
    , m_settings(settings)
    , m_commandLine(commandLine)
{
    // Settings are loaded first because the drive number and the video type below come from them,
    // and videoType must be set before its address goes to the new project.
    LoadSettings(m_settings);
    m_drives.setSelectedDevice(m_settings.selectedDevice);
    videoType = m_settings.videoType;
    buildProject();
    m_icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    // Windows gives every process that registers this same string the same number, so another
    // module can notify the window without a shared constant.
    g_imagerMessage = RegisterWindowMessage("vqVCDxBuild_Selvarin_Finished");
}

CVqCDRDlg::~CVqCDRDlg()
{
    // 0 without a drive: the next start takes the first.
    m_settings.selectedDevice = m_drives.selectedDevice();
    // The drive's identity is saved beside its number, since numbers follow the scan order and may
    // shift when hardware changes; listDrives tries the identity first.
    const DriveIdentity chosen = m_drives.identity(m_drives.selectedDevice());
    m_settings.deviceVendor = chosen.vendor;
    m_settings.deviceProduct = chosen.product;
    m_settings.deviceAddress = chosen.address;
    m_settings.videoType = videoType;
    if (!SaveSettings(m_settings))
        controls::ReportSettingsNotSaved(SettingsPath().c_str(), errno, MB_OK, "error");
    StopCdrThread();
    dropRetryImage();
    ClearMovies();
    delete project;
    delete stepDialog;
    delete writeDialog;
    delete checkDialog;
    if (g_mainWindow == m_hWnd)
        g_mainWindow = nullptr;
}

// Replaces the project tree. mediaList points into that tree, so it is looked up anew each time
// and must not be kept across a call. On the first call project is null and the delete does
// nothing.
void CVqCDRDlg::buildProject()
{
    delete project;
    project = new CVcdList(&videoType);
    mediaList = static_cast<CMediaList*>(project->FindChild(RUNTIME_CLASS(CMediaList)));
}

// Binds the control members to the dialog's controls. MFC runs this from the base OnInitDialog,
// and the binding is also what lets SetupButtons find the button objects by window handle.
void CVqCDRDlg::DoDataExchange(CDataExchange* dx)
{
    CBitmapBgDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MOVIE_LIST, m_list);
    DDX_Control(dx, IDC_ADD_FILES, m_addButton);
    DDX_Control(dx, IDC_MOVE_UP, m_upButton);
    DDX_Control(dx, IDC_MOVE_TOP, m_topButton);
    DDX_Control(dx, IDC_MOVE_DOWN, m_downButton);
    DDX_Control(dx, IDC_MOVE_BOTTOM, m_bottomButton);
    DDX_Control(dx, IDC_REMOVE, m_removeButton);
    DDX_Control(dx, IDC_CLEAR_LIST, m_clearButton);
    DDX_Control(dx, IDC_OPEN_LIST, m_openButton);
    DDX_Control(dx, IDC_SAVE_LIST, m_saveButton);
    DDX_Control(dx, IDC_RULER, m_ruler);
    DDX_Control(dx, IDC_VOLUME_LABEL, m_volumeEdit);
    DDX_Control(dx, IDC_DEVICE, m_deviceBox);
    DDX_Control(dx, IDC_VIDEO_TYPE, m_videoTypeBox);
    DDX_Control(dx, IDC_BURN, m_burnButton);
    DDX_Control(dx, IDC_COMMANDS, m_commandsButton);
    DDX_Control(dx, IDC_ERASE, m_eraseButton);
    DDX_Control(dx, IDC_DISC_INFO, m_discInfoButton);
    DDX_Control(dx, IDC_COPY_DISC, m_copyButton);
    DDX_Control(dx, IDC_HELP_BUTTON, m_helpButton);
    DDX_Control(dx, IDC_HOME_PAGE, m_homeButton);
    DDX_Control(dx, IDC_ABOUT, m_aboutButton);
}

BOOL CVqCDRDlg::OnInitDialog()
{
    // The base call must come first: until it has run the data exchange, m_list and the other
    // control members have no window behind them.
    CBitmapBgDialog::OnInitDialog();
    g_mainWindow = m_hWnd;
    closing = FALSE;
    // Images of a run that was killed before it could delete them.
    RemoveStaleImages();

    // The movie list.
    m_list.ModifyStyle(0, LVS_SHOWSELALWAYS);
    m_list.SetExtendedStyle(
        m_list.GetExtendedStyle() | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    // The last column takes the rest of the list window's width.
    CRect listRect;
    m_list.GetWindowRect(&listRect);
    // Column 0 has no width, so the visible columns are subitems 1 to 3.
    m_list.InsertColumn(0, "", LVCFMT_LEFT, 0);
    m_list.InsertColumn(1, "  Track", LVCFMT_LEFT, 100);
    m_list.InsertColumn(2, "  Name", LVCFMT_LEFT, 375);
    // 475 is the sum of the fixed widths, 0 + 100 + 375: a list 640 wide leaves 165 for the
    // length.
    m_list.InsertColumn(3, "  Length", LVCFMT_LEFT, listRect.Width() - 475);

    // The arrow images of the menu pages.
    m_arrowImages.Create(32, 32, ILC_COLOR24 | ILC_MASK, 2, 2);
    CBitmap right, rightMask, left, leftMask;
    right.LoadBitmap(IDB_ARROW_RIGHT);
    rightMask.LoadBitmap(IDB_ARROW_RIGHT_MASK);
    left.LoadBitmap(IDB_ARROW_LEFT);
    leftMask.LoadBitmap(IDB_ARROW_LEFT_MASK);
    // The order counts: the right arrow becomes image 0 and the left one image 1, the indexes
    // DrawMenuPage uses. The list copies the pixels, so the local bitmaps may go afterwards.
    m_arrowImages.Add(&right, &rightMask);
    m_arrowImages.Add(&left, &leftMask);
    m_thumbImages.Create(32, 32, ILC_COLOR24 | ILC_MASK, 2, 2);

    // The engine thread; its ready event is awaited, but not for ever.
    auto* params = new CdrThreadParams;
    params->instance = AfxGetInstanceHandle();
    params->window = m_hWnd;
    params->readyEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    params->outputMode = 2;
    params->finishedSerial = m_road.finishedSerial();
    engineThread = CreateThread(nullptr, 0, cdrThread, params, 0, &engineThreadId);
    // Without a thread there is nothing to wait for, and WAIT_FAILED leads to the same failure
    // branch as a timeout.
    const DWORD waited
        = engineThread ? WaitForSingleObject(params->readyEvent, kEngineStartTimeout) : WAIT_FAILED;
    if (waited == WAIT_OBJECT_0) {
        // The record and its event are freed here, so the engine thread must not use either once
        // it has signalled that it is ready.
        CloseHandle(params->readyEvent);
        delete params;
    } else {
        // A thread that never got ready may still read its start record: it is left to it.
        if (engineThread)
            CloseHandle(engineThread);
        // The handle has just been closed, so the members are reset and no longer name a thread.
        engineThread = nullptr;
        engineThreadId = 0;
        ::MessageBox(m_hWnd, "The recording engine could not be started.", "error", MB_OK);
        // OnOK and OnCancel pass only with this flag set. The drives, boxes and system menu below
        // are left unfilled, as the dialog is ending.
        closing = TRUE;
        EndDialog(IDCANCEL);
        return TRUE;
    }

    listDrives();

    m_videoTypeBox.AddString("VCD");
    m_videoTypeBox.AddString("SVCD");
    if (m_commandLine.batchMode)
        videoType = m_commandLine.batchSvcd != 0 ? 3 : 2;
    // Type 2 selects the first row and any other value the second, which matches the order of the
    // two strings added above.
    m_videoTypeBox.SetCurSel(videoType == 2 ? 0 : 1);

    m_volumeEdit.SetWindowText(m_settings.volumeLabel.c_str());

    CString about;
    about.LoadString(IDS_ABOUTBOX);
    if (!about.IsEmpty()) {
        if (CMenu* system = GetSystemMenu(FALSE)) {
            system->AppendMenu(MF_SEPARATOR);
            system->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    // Leaves the button set-up to the first OnPaint.
    buttonsReady = FALSE;
    m_settings.generateMenu = 0;

    if (m_commandLine.batchMode) {
        AddMovieFile(0, m_commandLine.batchMovie.c_str());
        m_ruler.SetValue(totalSeconds);
    }
    return TRUE;
}

// Scans for drives, fills the table and the box, and settles the selection. A drive matching the
// saved identity comes first, then the saved number if the settings hold a choice; otherwise 0
// goes to finishScan.
void CVqCDRDlg::listDrives()
{
    // The drive chosen last time: by what it is, by its place when the settings do not say.
    int chosen = m_settings.deviceChosen ? m_drives.selectedDevice() : 0;
    m_drives.startScan();
    const std::string drivers = GetExeFolder() + "Morvell.drivers";
    CdrDeviceInfo* list = scanDevices(drivers.c_str());
    for (CdrDeviceInfo* d = list; d; d = d->next)
        if (!m_drives.addDrive(*d))
            break; // the table is full
    // Frees the whole chain from its head, also when a full table ended the loop early.
    freeDeviceList(list);
    DriveIdentity last;
    last.vendor = m_settings.deviceVendor;
    last.product = m_settings.deviceProduct;
    last.address = m_settings.deviceAddress;
    // Drives are numbered from 1, so 0 means that no drive matched and the earlier value of
    // `chosen` stands.
    if (const int found = m_drives.findDrive(last))
        chosen = found;
    for (int n = 1; n <= m_drives.deviceCount(); ++n)
        m_deviceBox.AddString(m_drives.label(n, ", ").c_str());
    if (m_drives.deviceCount() > 0)
        m_deviceBox.SetCurSel(0);

    // The user's own choice wins over the best match, so a burn goes where it went last time.
    m_drives.finishScan(chosen);
    // Drive n sits in row n - 1, so drive 3 is row 2. This holds only while the box keeps its
    // strings in the order they were added.
    if (m_drives.selectedDevice() != 0)
        m_deviceBox.SetCurSel(m_drives.selectedDevice() - 1);
    if (m_drives.deviceCount() == 0)
        ::MessageBox(m_hWnd, "You have not a CDRW-ROM,\nor the device is used by other\napplication!",
            "warning", MB_OK);
}

void CVqCDRDlg::SetupButtons()
{
    for (const ButtonSetup& b : kButtons) {
        // GetDlgItem can return a temporary CWnd that is no CIconButton. FromHandlePermanent
        // yields only the object bound in DoDataExchange, which makes the cast valid, or null,
        // which skips the row.
        auto* button = static_cast<CIconButton*>(
            GetDlgItem(b.id) ? CWnd::FromHandlePermanent(GetDlgItem(b.id)->m_hWnd) : nullptr);
        if (!button)
            continue;
        // The one size serves as both width and height; 0 passes through for the icons that keep
        // their stored size.
        button->SetIcons(b.icon, b.size, b.size, 0, 0, 0);
        button->SetToolTipText(b.tip, TRUE);
        if (b.id == IDC_HOME_PAGE) {
            button->SetDrawBorder(FALSE, TRUE);
            button->SetHoverCursor(IDC_HAND_CURSOR, TRUE);
        } else {
            button->SetTransparent();
            button->SetContentAlign(1, TRUE);
        }
    }
}

LRESULT CVqCDRDlg::OnSetupButtonsMessage(WPARAM, LPARAM)
{
    SetupButtons();
    Invalidate();
    return 0;
}

void CVqCDRDlg::OnPaint()
{
    // Runs once per dialog; later repeats come through OnSetupButtonsMessage.
    if (!buttonsReady) {
        SetupButtons();
        buttonsReady = TRUE;
    }
    // The normal painting runs only when the helper reports that it did not paint the icon itself.
    if (!PaintMinimisedIcon(this, m_icon))
        CBitmapBgDialog::OnPaint();
}

HCURSOR CVqCDRDlg::OnQueryDragIcon()
{
    return (HCURSOR)m_icon;
}

void CVqCDRDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of a system command id internally, so they are masked off
    // before the comparison. IDM_ABOUTBOX must therefore have those bits clear.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CMorvellAboutDlg about(m_settings.version);
        about.DoModal();
    } else {
        CBitmapBgDialog::OnSysCommand(id, lParam);
    }
}

void CVqCDRDlg::OnDeviceChange()
{
    m_drives.choose(m_deviceBox.GetCurSel());
}

// Lets the type change only while the movie list is empty, because the two disc types take
// different MPEG files. With VCD and one movie listed, picking SVCD gives type 3, shows the
// message and puts the box back to row 0. SetCurSel sends no change notification, so this does not
// call itself again.
void CVqCDRDlg::OnVideoTypeChange()
{
    const int type = m_videoTypeBox.GetCurSel() == 1 ? 3 : 2;
    if (type == videoType)
        return;
    if (!m_movies.IsEmpty()) {
        if (type == 3) {
            ::MessageBox(m_hWnd,
                "SVCD support mpeg2 file only,you must remove\nall the files in the movies list at first.",
                "warning", MB_OK);
            videoType = 2;
            m_videoTypeBox.SetCurSel(0);
        } else {
            ::MessageBox(m_hWnd,
                "VCD support mpeg1 file only,you must remove\nall the files in the movies list at first.",
                "warning", MB_OK);
            videoType = 3;
            m_videoTypeBox.SetCurSel(1);
        }
        return;
    }
    videoType = type;
    // The old project was built for the previous type, so a new one takes its place.
    buildProject();
}

void CVqCDRDlg::OnCommandsButton()
{
    CPoint point;
    GetCursorPos(&point);
    // With the cursor at (-1, -1) the menu opens 5 pixels inside the window's top left corner.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(5, 5);
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_COMMANDS_MENU))
        return;
    // The owner receives the menu's commands, so the search climbs to the first window that is not
    // a child. When this dialog is top-level, that is the dialog itself.
    CWnd* owner = this;
    while (owner->GetStyle() & WS_CHILD)
        owner = owner->GetParent();
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, owner);
    // Destroying the menu takes its popup along. TrackPopupMenu returns only after the menu has
    // closed, so nothing is using it by now.
    menu.DestroyMenu();
}

void CVqCDRDlg::OnHelp()
{
    const std::string topic = GetExeFolder() + "MorvellHelp.chm::/overview/overview.htm";
    HtmlHelp(nullptr, topic.c_str(), HH_DISPLAY_TOPIC, 0);
}

void CVqCDRDlg::OnHomePage()
{
    char url[256] = {};
    // 0 means the entry was read; any other result leaves the click without effect.
    if (ReadLinkEntry("Home page", url) == 0)
        CHyperlinkStatic::OpenUrl(url, SW_SHOWNORMAL);
}

void CVqCDRDlg::OnAbout()
{
    CMorvellAboutDlg about(m_settings.version);
    about.DoModal();
}

void CVqCDRDlg::OnClose()
{
    // Must be set before the base OnClose, which ends in OnCancel; with the flag clear, the window
    // would stay open.
    closing = TRUE;
    CString label;
    m_volumeEdit.GetWindowText(label);
    // The text is read while the edit control still exists and cut to the longest label allowed.
    // The destructor saves it later.
    m_settings.volumeLabel = std::string((LPCTSTR)label).substr(0, kVolumeLabelMax);
    CBitmapBgDialog::OnClose();
}

// Enter in a dialog arrives here, and without the test it would close the main window.
void CVqCDRDlg::OnOK()
{
    if (closing)
        CBitmapBgDialog::OnOK();
}

// Escape arrives here; only a real close, which sets the flag first, may pass.
void CVqCDRDlg::OnCancel()
{
    if (closing)
        CBitmapBgDialog::OnCancel();
}

void CVqCDRDlg::OnTimer(UINT_PTR id)
{
    // Counts only while a menu still is being made: MakeMenuStills sets 0 for each page and the
    // worker sets -1 at its end. Each tick moves the bar by one, a sign of life and no measure of
    // the work done.
    if (stillProgress >= 0) {
        const int value = ++stillProgress;
        if (stepDialog)
            stepDialog->SetBar(value);
    }
    CBitmapBgDialog::OnTimer(id);
}

void CVqCDRDlg::EnableMainWindow(BOOL enable)
{
    // Enabling goes first, since a disabled window cannot take the input that comes with the
    // foreground.
    EnableWindow(enable);
    if (enable)
        SetForegroundWindow();
}

// Handles at most one waiting message and returns at once if there is none, so a caller that waits
// for something has to call it in a loop.
void CVqCDRDlg::PumpMessage()
{
    MSG msg;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}
