#include "labelapp/app/ZelvaneApp.h"

#include "controls/HyperlinkStatic.h"
#include "labelapp/app/AboutDlg.h"
#include "labelapp/app/MainFrame.h"
#include "labelapp/app/Placement.h"
#include "labelapp/app/SettingsSaving.h"
#include "labelapp/settings/AppSettings.h"
#include "labelapp/tips/TipDlg.h"
#include "labelapp/view/ZelvaneView.h"
#include "platform/aspi/CdAudio.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/docview/DocTemplate.h"
#include "platform/mfc/frame/CommandLine.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Error.h"
#include "platform/win/Sync.h"
#include "resources/zelvane/resource.h"

#include <clocale>

BEGIN_MESSAGE_MAP(CZelvaneApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
ON_COMMAND(ID_APP_EXIT, CWinApp::OnAppExit)
ON_COMMAND(ID_TIP_OF_THE_DAY, OnTipOfTheDay)
ON_COMMAND(ID_APP_ABOUT, OnAbout)
ON_COMMAND(ID_EDIT_UNDO, OnUndo)
ON_COMMAND(ID_EDIT_REDO, OnRedo)
END_MESSAGE_MAP()

CZelvaneApp::CZelvaneApp() = default;

CZelvaneApp::~CZelvaneApp()
{
    if (m_hInstanceMutex)
        CloseHandle(m_hInstanceMutex);
}

BOOL CZelvaneApp::InitInstance()
{
    m_hInstanceMutex = CreateMutex(nullptr, FALSE, kInstanceMutex);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
        // The first instance comes forward; this one ends.
        HWND first = m_pszExeName ? FindWindowWithProp(m_pszExeName) : nullptr;
        if (!first)
            return FALSE;
        if (::IsIconic(first))
            ::ShowWindow(first, SW_RESTORE);
        ::SetForegroundWindow(first);
        ::SetForegroundWindow(::GetLastActivePopup(first));
        return FALSE;
    }
    std::setlocale(LC_ALL, "");
    if (!AfxSocketInit()) {
        AfxMessageBox(IDS_SOCKETS_INIT_FAILED);
        return FALSE;
    }
    // With CDSUITE_ASPI set, the disc of the CDDB lookup is read from the drives it names (the
    // simulated ones too), as the burners read theirs.
    aspi::useAspiDrivesForCdAudio();
    const BOOL started = StartUp();
    ShowStartupTip();
    return started;
}

BOOL CZelvaneApp::StartUp()
{
    AfxEnableControlContainer();
    SetRegistryKey("Kavora Zelvane");
    LoadStdProfileSettings(4);
    theSettings.Load();
    SaveSettingsOrSay();
    // New documents start on the settings' stocks and face flags.
    StockDefaults stocks;
    stocks.disc = theSettings.m_strDiscStock;
    stocks.frontInside = theSettings.m_strFrontInsideStock;
    stocks.back = theSettings.m_strBackStock;
    stocks.printDisc = theSettings.m_bPrintDisc;
    stocks.printFrontInside = theSettings.m_bPrintFrontInside;
    stocks.printBack = theSettings.m_bPrintBack;
    stocks.printBorder = theSettings.m_bPrintBorder;
    CZelvaneDoc::SetStockDefaults(stocks);
    AddDocTemplate(new CSingleDocTemplate(
        IDR_MAINFRAME, RUNTIME_CLASS(CZelvaneDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CZelvaneView)));

    // A document named on the command line opens, otherwise a new one. The program registers
    // no file types and takes no DDE requests: the desktop's settings stay the user's.
    CCommandLineInfo command;
    ParseCommandLine(command);
    // The frame shows once, placed, below; not first where the template would show it.
    m_nCmdShow = SW_HIDE;
    if (!ProcessShellCommand(command) || !m_pMainWnd)
        return FALSE;

    const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const CRect place = zelvane::StartWindowRect(
        theSettings.m_nLeft, theSettings.m_nTop, theSettings.m_nWidth, theSettings.m_nHeight, screen);
    m_pMainWnd->SetWindowPos(
        nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_HIDEWINDOW);
    m_pMainWnd->ShowWindow(SW_SHOWNORMAL);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

void CZelvaneApp::ShowStartupTip()
{
    // No tip for an embedded or automated run.
    CCommandLineInfo command;
    ParseCommandLine(command);
    if (!command.m_bShowSplash)
        return;
    CTipDlg tip;
    if (tip.m_bStartup)
        tip.DoModal();
}

void CZelvaneApp::OnTipOfTheDay()
{
    CTipDlg tip;
    tip.DoModal();
}

void CZelvaneApp::OnAbout()
{
    CZelvaneAboutDlg about;
    about.DoModal();
}

void CZelvaneApp::OnUndo()
{
    // The view's own handler comes first in the command route.
}

void CZelvaneApp::OnRedo()
{
    // The view's own handler comes first in the command route.
}

int CZelvaneApp::Run()
{
    return CWinApp::Run();
}

BOOL CZelvaneApp::PreTranslateMessage(MSG* msg)
{
    return CWinApp::PreTranslateMessage(msg);
}

int CZelvaneApp::ExitInstance()
{
    // The next start may run from here on.
    if (m_hInstanceMutex)
        CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = nullptr;
    return CWinApp::ExitInstance();
}
