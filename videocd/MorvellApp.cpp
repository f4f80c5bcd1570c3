/*
 * Starts the burner: InitInstance checks ASPI, looks for a running instance, reads the command
 * line and then runs the main dialog modally. The dialog's whole life lies inside InitInstance.
 * The parsed batch settings travel through globals into the dialog's constructor.
 */
#include "videocd/MorvellApp.h"

#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/MessageBox.h"
#include "videocd/dialogs/Components.h"
#include "videocd/dialogs/VqCDRDlg.h"
#include "videocd/project/Settings.h"

#include <cstdlib>
#include <string>

CMorvellApp::CMorvellApp()
    : CWinApp("Morvell")
{
}

bool CheckAspiLayer()
{
    std::string version;
    const int number = GetAspiVersion(&version);
    if (number == 0) {
        AfxMessageBox(
            "You must install ASPI driver firstly,\t\t\t\nTo install ASPI driver by the following "
            "step,\t\t\t\nClick the \"start\" menu,start->program->Kavora Pluvane Burner->Install ASPI "
            "Driver",
            MB_OK);
        return false;
    }
    // A version below 46 (4.6) only brings advice; start-up goes on, and just a missing layer (0)
    // stops it.
    if (number < 46) {
        CString text;
        text.Format("The version of ASPI driver in your PC is %s,\n", version.c_str());
        text += "suggest to install ASPI 4.6,\n";
        text += "Click the \"start\" menu,start->program->Kavora Pluvane Burner->Install ASPI Driver";
        AfxMessageBox(text, MB_OK);
    }
    return true;
}

bool ParseMorvellCommandLine(int argc, char** argv)
{
    batchMode = 0;
    batchMovie.clear();
    batchSvcd = 0;
    if (argc != 3 || !argv[1] || !argv[2])
        return false;
    batchMode = 1;
    batchMovie = argv[1];
    batchSvcd = std::atol(argv[2]);
    return true;
}

BOOL CMorvellApp::InitInstance()
{
    controls::SetComponentConfig(MorvellComponents());
    if (!CheckAspiLayer())
        return FALSE;
    // Searched before this process makes its own dialog, so a hit is another window with that
    // title.
    if (HWND first = ::FindWindow(nullptr, "Morvell")) {
        ::SetForegroundWindow(first);
        return FALSE;
    }
    ParseMorvellCommandLine(__argc, __argv);
    Enable3dControls();
    CVqCDRDlg dialog(g_settings, MorvellCommandLine { batchMode, batchMovie, batchSvcd });
    m_pMainWnd = &dialog;
    dialog.DoModal();
    // The dialog is a local object, so the pointer must not outlive it.
    m_pMainWnd = nullptr;
    return FALSE;
}

int CMorvellApp::ExitInstance()
{
    return CWinApp::ExitInstance();
}
