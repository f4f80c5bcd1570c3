/*
 * Starts the program, runs the main dialog and shuts down. The settings are loaded before the skin
 * and the dialog, as both read them. ExitInstance saves what the dialog handed back in its
 * OnDestroy and then drops the settings object.
 */
#include "audiocd/CantrelApp.h"

#include "audiocd/CantrelDlg.h"
#include "audiocd/CantrelSettings.h"
#include "audiocd/Components.h"
#include "controls/Skins.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/hosting/HostedControl.h"
#include "platform/outside/player/Mp3Play.h"
#include "platform/outside/skin/SkinKit.h"

CCantrelApp::CCantrelApp()
    : CWinApp(kCantrelTitle)
{
}

CCantrelApp::~CCantrelApp() = default;

BOOL CCantrelApp::InitInstance()
{
    controls::SetComponentConfig(CantrelComponents());
    SkinKitInit(m_hInstance);
    m_pszAppName = kCantrelTitle;
    // A second copy brings the first to the front and ends before m_pSettings is made, so its
    // ExitInstance finds null and saves nothing over the running copy's settings.
    if (HWND first = ::FindWindow(nullptr, kCantrelTitle)) {
        m_bSkinLoaded = 0;
        ::SetForegroundWindow(first);
        return FALSE;
    }
    m_pSettings = std::make_unique<CCantrelSettingsScope>();
    m_pSettings->Settings().Load();
    AfxEnableControlContainer();
    RegisterMp3PlayControl();
    const int skin = m_pSettings->Settings().m_nSkin;
    if (skin == 0) {
        m_bSkinLoaded = 0;
    } else if (LoadSkinForAllDialogs(skin)) {
        m_bSkinLoaded = 1;
    }
    if (!AfxOleInit()) {
        AfxMessageBox("COM Failed to initialize");
        return FALSE;
    }
    Enable3dControls();
    CCantrelDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

int CCantrelApp::ExitInstance()
{
    SkinKitExit();
    if (m_pSettings) {
        m_pSettings->Settings().Save();
        m_pSettings.reset();
    }
    return CWinApp::ExitInstance();
}
