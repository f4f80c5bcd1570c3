/*
 * Runs the program from start to end: InitInstance shows the dialog until it closes and returns
 * FALSE, after which MFC calls ExitInstance, where the settings are saved and a loaded skin is
 * shut down.
 */
#include "datadisc/TessalyApp.h"

#include "controls/Skins.h"
#include "datadisc/Components.h"
#include "datadisc/TessalyDlg.h"
#include "datadisc/TessalySettings.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/hosting/HostedControl.h"
#include "platform/outside/skin/SkinKit.h"

CTessalyApp::CTessalyApp()
    : CWinApp(kTessalyTitle)
{
}

CTessalyApp::~CTessalyApp() = default;

CTessalyApp* TessalyApp()
{
    return dynamic_cast<CTessalyApp*>(AfxGetApp());
}

BOOL CTessalyApp::InitInstance()
{
    SkinKitInit(m_hInstance);
    m_pszAppName = kTessalyTitle;
    controls::SetComponentConfig(TessalyComponents());
    if (HWND first = ::FindWindow(nullptr, kTessalyTitle)) {
        m_bSkinLoaded = 0;
        ::SetForegroundWindow(first);
        // m_pSettings is still null here, so ExitInstance writes no settings for this second
        // instance.
        return FALSE;
    }
    m_pSettings = std::make_unique<CTessalySettingsScope>();
    CTessalySettings& settings = m_pSettings->Settings();
    // Must come before the dialog is built, since its constructor copies the settings.
    settings.Load();
    AfxEnableControlContainer();
    if (settings.m_nSkin == 0)
        m_bSkinLoaded = 0;
    else if (LoadSkinForAllDialogs(settings.m_nSkin))
        m_bSkinLoaded = 1;
    if (!AfxOleInit()) {
        AfxMessageBox("COM Failed to initialize");
        return FALSE;
    }
    Enable3dControls();
    CTessalyDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    // The dialog is a local object, so the pointer must not outlive it.
    m_pMainWnd = nullptr;
    return FALSE;
}

int CTessalyApp::ExitInstance()
{
    if (m_bSkinLoaded == 1)
        SkinKitExit();
    if (m_pSettings) {
        m_pSettings->Settings().Save();
        m_pSettings.reset();
    }
    return CWinApp::ExitInstance();
}
