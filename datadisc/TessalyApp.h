#pragma once
// The data-disc burner's application object: skin kit, single instance, settings, then the
// main dialog, run modally.
#include "datadisc/TessalySettings.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/win/wintypes.h"

#include <memory>

// The program title: the main dialog's caption and the caption of the program's boxes.
inline constexpr const char* kTessalyTitle = "Kavora Pluvane Tessaly    ";

class CTessalyApp : public CWinApp
{
public:
    CTessalyApp();
    ~CTessalyApp() override;
    // FALSE always: the program ends when the main dialog closes.
    BOOL InitInstance() override;
    int ExitInstance() override;

    int m_bSkinLoaded = 0;

private:
    // The program's settings, from start-up to exit.
    std::unique_ptr<CTessalySettingsScope> m_pSettings;
};

// The running program's application object; null where another one runs (tests).
CTessalyApp* TessalyApp();
