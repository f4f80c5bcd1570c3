#pragma once
// The S/VCD burner's application object.
#include "platform/mfc/app/WinApp.h"
#include "platform/win/wintypes.h"

class CMorvellApp : public CWinApp
{
public:
    CMorvellApp();
    // The ASPI check, the single instance, the command line and the main window; FALSE,
    // so no message loop follows.
    BOOL InitInstance() override;
    int ExitInstance() override;
};

// The command line: exactly a movie and a disc type (argument count 3 with the program)
// switches the batch mode on. Returns whether it did.
bool ParseMorvellCommandLine(int argc, char** argv);
// The ASPI check of the start-up: false when the program must end.
bool CheckAspiLayer();
