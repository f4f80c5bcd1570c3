/*
 * Ties the main window's controls to their handlers and looks after start-up, skins, help and
 * closing. The constructor copies the settings, OnInitDialog fills the window, and OnDestroy hands
 * the settings back. The writer control reports through the event sink map, and its handlers share
 * g_burnState with the burn and erase commands. OnCancel reads the same state and keeps the window
 * open until it is idle and no add is running.
 */
#include "audiocd/CantrelDlg.h"

#include "audiocd/AboutDlg.h"
#include "audiocd/CantrelApp.h"
#include "audiocd/CantrelSettings.h"
#include "audiocd/PreviewQueue.h"
#include "controls/AboutLinks.h"
#include "controls/MinimisedIcon.h"
#include "controls/PopupMenus.h"
#include "controls/ProgramFolder.h"
#include "controls/Skins.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/outside/HtmlHelp.h"
#include "platform/outside/skin/SkinKit.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Sync.h"
#include "resources/cantrel/resource.h"
#include "writer/events/WriterEvent.h"

namespace
{

using writer::WriterEventId;

// The player control's PlayEnded event.
constexpr DISPID kPlayEndedEvent = 2;

// One row of the button table. The size serves as both width and height of the icon.
struct ButtonSetup {
    int id;
    UINT icon;
    int size;
    const char* tip;
};

// A button listed here must also be bound in DoDataExchange, or SetupButtons passes over it.
const ButtonSetup kButtons[] = {
    { IDC_ADD_MUSIC, IDI_ADD, 32, "Add music files" },
    { IDC_REMOVE, IDI_REMOVE, 32, "Remove selected music files" },
    { IDC_MOVE_DOWN, IDI_MOVE_DOWN, 32, "Set the selected music file to next sequence" },
    { IDC_MOVE_UP, IDI_MOVE_UP, 32, "Set the selected music file to previous sequence" },
    { IDC_PLAY, IDI_PLAY, 32, "play the music" },
    { IDC_BURN, IDI_BURN, 48, "Burn music CD" },
    { IDC_ERASE, IDI_ERASE, 48, "Erase music CD" },
    { IDC_SKIN_MENU, IDI_SKIN, 48, "Other Application..." },
    { IDC_ABOUT, IDI_ABOUT, 48, "About..." },
    { IDC_HELP_MENU, IDI_HELP, 48, "Help..." },
};

} // namespace

// Buttons and menu items for the same action share one handler, so the checks inside a handler
// cover both ways in.
BEGIN_MESSAGE_MAP(CCantrelDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_DROPFILES()
ON_MESSAGE(WM_RUN_QUEUED_ADDS, OnRunQueuedAdds)
ON_WM_INITMENUPOPUP()
ON_BN_CLICKED(IDC_ADD_MUSIC, OnAddMusic)
ON_BN_CLICKED(IDC_REMOVE, OnDeleteTracks)
ON_BN_CLICKED(IDC_MOVE_UP, OnMoveUp)
ON_BN_CLICKED(IDC_MOVE_DOWN, OnMoveDown)
ON_BN_CLICKED(IDC_PLAY, OnPlayStop)
ON_BN_CLICKED(IDC_BURN, OnBurn)
ON_BN_CLICKED(IDC_ERASE, OnErase)
ON_BN_CLICKED(IDC_SKIN_MENU, OnSkinMenu)
ON_BN_CLICKED(IDC_HELP_MENU, OnHelpMenu)
ON_BN_CLICKED(IDC_ABOUT, OnAbout)
ON_CBN_SELCHANGE(IDC_DRIVE, OnSelchangeDrive)
ON_CBN_SELCHANGE(IDC_SPEED, OnSelchangeSpeed)
ON_NOTIFY(NM_RCLICK, IDC_TRACK_LIST, OnListRClick)
ON_COMMAND(ID_ADD_MUSIC, OnAddMusic)
ON_COMMAND(ID_DELETE_TRACK, OnDeleteTracks)
ON_COMMAND(ID_MOVE_UP, OnMoveUp)
ON_COMMAND(ID_MOVE_DOWN, OnMoveDown)
ON_COMMAND(ID_PLAY, OnPlayStop)
ON_COMMAND(ID_SKIN_NONE, OnSkinNone)
ON_COMMAND(ID_SKIN_DENVIOR, OnSkinDenvior)
ON_COMMAND(ID_SKIN_XPLUS, OnSkinXPlus)
ON_COMMAND(ID_SKIN_KORMO, OnSkinKormo)
ON_COMMAND(ID_HELP_CONTENT, OnHelpContent)
ON_COMMAND(ID_REPORT_BUGS, OnReportBugs)
ON_COMMAND(ID_NOTHING_1, OnNothing)
ON_COMMAND(ID_NOTHING_2, OnNothing)
ON_UPDATE_COMMAND_UI(ID_DELETE_TRACK, OnUpdateTrackCommand)
ON_UPDATE_COMMAND_UI(ID_MOVE_UP, OnUpdateTrackCommand)
ON_UPDATE_COMMAND_UI(ID_MOVE_DOWN, OnUpdateTrackCommand)
ON_UPDATE_COMMAND_UI(ID_PLAY, OnUpdatePlay)
END_MESSAGE_MAP()

// The control's other events have no handler and are dropped (WriterEvent25's flag stays as the
// control set it).
BEGIN_EVENTSINK_MAP(CCantrelDlg, CDialog)
ON_EVENT(CCantrelDlg, IDC_CDWRITER, DISPID(WriterEventId::EraseComplete), OnEraseComplete, VTS_NONE)
ON_EVENT(CCantrelDlg, IDC_CDWRITER, DISPID(WriterEventId::WriteCancelled), OnWriteCancelled, VTS_NONE)
ON_EVENT(CCantrelDlg, IDC_CDWRITER, DISPID(WriterEventId::WriteComplete), OnWriteComplete, VTS_NONE)
ON_EVENT(CCantrelDlg, IDC_CDWRITER, DISPID(WriterEventId::TrackWriteStart), OnTrackWriteStart, VTS_I2 VTS_I4)
ON_EVENT(
    CCantrelDlg, IDC_CDWRITER, DISPID(WriterEventId::WriteProgress), OnWriteProgress, VTS_I2 VTS_I4 VTS_I2)
ON_EVENT(CCantrelDlg, IDC_CDWRITER, DISPID(WriterEventId::WriteError), OnWriteError, VTS_I4 VTS_I4)
ON_EVENT(CCantrelDlg, IDC_CDWRITER, DISPID(WriterEventId::ClosingTrack), OnClosingTrack, VTS_I2)
ON_EVENT(
    CCantrelDlg, IDC_CDWRITER, writer::kTrackListedEvent, OnTrackListed, VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I2)
ON_EVENT(CCantrelDlg, IDC_CDWRITER, DISPID(WriterEventId::FileError), OnFileError, VTS_I4 VTS_BSTR)
ON_EVENT(CCantrelDlg, IDC_PLAYER, kPlayEndedEvent, OnPlayEnded, VTS_NONE)
END_EVENTSINK_MAP()

CCantrelDlg::CCantrelDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    // Without a settings object the members keep the defaults of their declarations, 1 for all
    // three.
    if (const CCantrelSettings* settings = CantrelSettings()) {
        m_bBurnProof = settings->m_bBurnProof;
        m_bCacheFile = settings->m_bCacheImageFile;
        m_nSkin = settings->m_nSkin;
    }
    m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    // -1 stands for no drive, and OnBurn refuses to start with it.
    m_nSelectedDrive = -1;
    m_bConfirmDelete = 1;
    // The queue gets the address of m_player, whose window does not exist yet; it is attached in
    // DoDataExchange.
    m_pPreviewQueue = new CPreviewQueue(&m_player);
    // The state lives outside the dialog, so a new dialog must reset what an earlier one may have
    // left.
    g_burnState = kBurnIdle;
}

CCantrelDlg::~CCantrelDlg()
{
    // Normally gone with the window already.
    delete m_pPreviewQueue;
    // The event exists only if OnInitDialog has run.
    if (m_hEraseEvent)
        CloseHandle(m_hEraseEvent);
}

// The DDX_Control lines attach the members to their windows on the first pass and do nothing on
// later ones. The text and check lines carry values on every pass: into the members with
// UpdateData(TRUE), to the window with UpdateData(FALSE). A later UpdateData(TRUE) therefore also
// overwrites m_strStatus with what the window shows.
void CCantrelDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TIME_RULER, m_ruler);
    DDX_Control(dx, IDC_ABOUT, m_aboutButton);
    DDX_Control(dx, IDC_SKIN_MENU, m_skinButton);
    DDX_Control(dx, IDC_PLAY, m_playButton);
    DDX_Control(dx, IDC_PROGRESS, m_progress);
    DDX_Control(dx, IDC_TRACK_LIST, m_list);
    DDX_Control(dx, IDC_SPEED, m_speedBox);
    DDX_Control(dx, IDC_DRIVE, m_driveBox);
    DDX_Control(dx, IDC_BURN, m_burnButton);
    DDX_Control(dx, IDC_MOVE_UP, m_moveUpButton);
    DDX_Control(dx, IDC_MOVE_DOWN, m_moveDownButton);
    DDX_Control(dx, IDC_HELP_MENU, m_helpButton);
    DDX_Control(dx, IDC_ERASE, m_eraseButton);
    DDX_Control(dx, IDC_REMOVE, m_removeButton);
    DDX_Control(dx, IDC_ADD_MUSIC, m_addButton);
    DDX_Control(dx, IDC_CDWRITER, m_writer);
    DDX_Text(dx, IDC_STATUS, m_strStatus);
    DDX_Control(dx, IDC_PLAYER, m_player);
    DDX_Check(dx, IDC_BURN_PROOF, m_bBurnProof);
    DDX_Check(dx, IDC_CACHE_FILE, m_bCacheFile);
}

BOOL CCantrelDlg::OnInitDialog()
{
    // Comes first because it runs DoDataExchange; before that neither the list nor the writer has
    // a window to work on.
    CDialog::OnInitDialog();
    m_writer.SetTextOption16("");
    // Adding opens the files on a thread of its own while the window keeps answering.
    m_writer.SetLongWorkRunner([this](const std::function<void()>& work) { m_longWork.Run(work); });

    AddAboutItemAndIcon(this, IDS_ABOUTBOX, m_hIcon);

    FillDriveList();

    m_list.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // The column numbers matter elsewhere: the damage warning before a burn takes a track's name
    // from column 1.
    m_list.InsertColumn(0, " Track", LVCFMT_LEFT, 90);
    m_list.InsertColumn(1, "  File path", LVCFMT_LEFT, 280);
    m_list.InsertColumn(2, "Type", LVCFMT_CENTER, 80);
    m_list.InsertColumn(3, "   Time", LVCFMT_LEFT, 120);
    SetupImageList();
    SetupButtons();

    // Auto-reset and not signalled at first. OnEraseComplete sets it and the destructor closes it.
    m_hEraseEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // The doubled ampersand is shown as one; a single one would mark the next character as a
    // shortcut key.
    m_strStatus = "Drag && drop .mp3 or .wav to the list.";
    // Sends the status text and the two check boxes' settings to the window, so m_strStatus must
    // be set before it.
    UpdateData(FALSE);
    return TRUE;
}

void CCantrelDlg::SetupButtons()
{
    for (const ButtonSetup& b : kButtons) {
        // Only a window attached to a C++ object is found in the permanent map. GetDlgItem alone
        // could return a temporary CWnd, for which the cast to CIconButton would be wrong; such
        // buttons come out null and are skipped.
        auto* button = static_cast<CIconButton*>(
            GetDlgItem(b.id) ? CWnd::FromHandlePermanent(GetDlgItem(b.id)->m_hWnd) : nullptr);
        if (!button)
            continue;
        button->SetIcons(b.icon, b.size, b.size, b.icon, b.size, b.size);
        button->SetToolTipText(b.tip, TRUE);
        // Changing the skin touches the whole dialog, so ApplySkin and OnSkinNone both run
        // SetupButtons again afterwards, which repeats this call for each button.
        SkinRemoveFromWindow(button->m_hWnd);
    }
}

void CCantrelDlg::OnPaint()
{
    // The normal painting is left out when the helper has already painted the icon.
    if (!PaintMinimisedIcon(this, m_hIcon))
        CDialog::OnPaint();
}

HCURSOR CCantrelDlg::OnQueryDragIcon()
{
    return (HCURSOR)m_hIcon;
}

void CCantrelDlg::OnCancel()
{
    // The close box and the system menu's Close: a disc being written or erased would be
    // left unusable, so the window stays until the burn has ended or been cancelled. An add
    // under way ends by itself in a moment.
    if (m_longWork.Running())
        return;
    // Every state but idle keeps the window open; a cancel still pending gets the same text as a
    // running write.
    if (g_burnState != kBurnIdle) {
        MessageBox(g_burnState == kBurnErasing
                ? "Please wait until the disc is erased."
                : "A disc is being written. Please wait until it is finished, or cancel "
                  "the burn with the Burn button before closing.",
            AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    EndDialog(IDCANCEL);
}

// ------------------------------------------------------------------ skins, help and About

void CCantrelDlg::OnSkinMenu()
{
    ShowDialogPopupMenu(this, IDR_SKIN_MENU, theApp.m_bSkinLoaded == 1);
}

void CCantrelDlg::OnHelpMenu()
{
    ShowDialogPopupMenu(this, IDR_HELP_MENU, theApp.m_bSkinLoaded == 1);
}

// Shared by the three skin commands, which pass 1, 2 or 3. The number kept in m_nSkin reaches the
// settings in OnDestroy, and from there the next start.
void CCantrelDlg::ApplySkin(int skin)
{
    m_nSkin = skin;
    theApp.m_bSkinLoaded = 1;
    ApplySkinToDialogs(skin, this);
    SetupButtons();
}

void CCantrelDlg::OnSkinDenvior()
{
    ApplySkin(1);
}

void CCantrelDlg::OnSkinXPlus()
{
    ApplySkin(2);
    Invalidate(TRUE);
}

void CCantrelDlg::OnSkinKormo()
{
    ApplySkin(3);
}

void CCantrelDlg::OnSkinNone()
{
    theApp.m_bSkinLoaded = 0;
    // 0 means no skin: CCantrelApp::InitInstance loads none when it finds this value in the
    // settings.
    m_nSkin = 0;
    RemoveSkinFromDialogs(this);
    SetupButtons();
    Invalidate(TRUE);
}

void CCantrelDlg::OnHelpContent()
{
    // The part before "::" is the help file in the program's folder, the part after it the page
    // inside that file.
    const CString topic = GetProgramDir() + "cantrelHelp.chm::/overview/overview.htm";
    HtmlHelp(nullptr, topic, HH_DISPLAY_TOPIC, 0);
}

void CCantrelDlg::OnReportBugs()
{
    CString lines[kLinkCount];
    ReadLinksFile(lines);
    // The address is the second line read from the links file, index 1.
    CHyperlinkStatic::OpenUrl(lines[1], SW_SHOW);
}

void CCantrelDlg::OnAbout()
{
    CCantrelAboutDlg about;
    about.DoModal();
}

// Receives ID_NOTHING_1 and ID_NOTHING_2, so both commands count as handled yet change nothing.
void CCantrelDlg::OnNothing()
{
}

void CCantrelDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    if (IsAboutCommand(id)) {
        CCantrelAboutDlg about;
        about.DoModal();
    } else {
        // Everything but the About item must go on to the base class, or Move, Minimise and Close
        // in the system menu would stop working.
        CDialog::OnSysCommand(id, lParam);
    }
}
