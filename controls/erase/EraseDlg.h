#pragma once
// The Erase dialog of the writer-control burners: checks that the drive and the disc are
// rewritable, starts the erase (quick by default) and waits, keeping messages flowing, until
// the main window signals the end of the erase; the dialog cannot be closed meanwhile. An erase
// that fails (the burn state leaves "erasing") or takes longer than the engine's limits is
// reported and the dialog stays open.
#include "controls/ComponentConfig.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CCDWriterXP;

class CEraseDlg : public CDialog
{
public:
    // `eraseDone` is read here: the main window's EraseComplete handler signals that event.
    // The dialog resource and its controls are the program's (controls::EraseConfig).
    CEraseDlg(CCDWriterXP* writer, HANDLE* eraseDone, CWnd* parent = nullptr,
        const controls::EraseConfig& config = controls::CurrentComponentConfig().erase);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

    void OnErase();
    void OnCancelButton();

    // How long an erase may take before it counts as failed: the engine's own limits.
    static constexpr DWORD kQuickEraseLimitMs = 20 * 60 * 1000;
    static constexpr DWORD kFullEraseLimitMs = 100 * 60 * 1000;

    BOOL quickErase = FALSE;
    CString status;
    HANDLE eraseDone = nullptr;
    CCDWriterXP* writer = nullptr;

private:
    // Stops a failed erase: the message, the state back to idle; the dialog stays.
    void fail(const char* text);
    // Handles messages until the erase ends; true when `eraseDone` was signalled.
    bool waitForErase(DWORD limitMs);

    controls::EraseConfig config_;
};
