#pragma once
// The audio-CD burner's application object: skin kit, single instance, settings, OLE and the
// modal main dialog.
#include "audiocd/CantrelSettings.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/win/wintypes.h"

#include <memory>

class CCantrelApp : public CWinApp
{
public:
    CCantrelApp();
    ~CCantrelApp() override;
    // Runs the main dialog; FALSE always, so no message loop follows.
    BOOL InitInstance() override;
    int ExitInstance() override;

    int m_bSkinLoaded = 0;

private:
    // The program's settings, from start-up to exit.
    std::unique_ptr<CCantrelSettingsScope> m_pSettings;
};

extern CCantrelApp theApp;

// The program title: the main dialog's caption, the message boxes' caption and the title by
// which a running copy is found.
inline constexpr const char kCantrelTitle[] = "Kavora Pluvane Cantrel    ";
