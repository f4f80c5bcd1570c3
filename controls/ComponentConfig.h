#pragma once
// What differs between the programs that compile the shared components. Each program describes
// its own configuration (the ids of its dialogs and controls, texts, behaviours) in its own
// folder and installs it at start-up, before its first dialog; the components take it when
// they are constructed. Without one a component behaves as the components' base and has no
// dialog resources.
#include "platform/win/wintypes.h"

namespace controls
{

// CIconButton.
struct IconButtonConfig {
    // The program's templates declare the buttons as plain push buttons: the button reads
    // their style when it is attached (check box bit: check mode; default push button) and
    // makes itself owner-drawn.
    bool readsStyle = false;
    // The drop-down menu opens at the pointer instead of below the button.
    bool menuAtPointer = false;
    // The tooltip is a child of the desktop window instead of the button.
    bool tipOnDesktop = false;
};

// CShadedProgressCtrl: the text over the bar is "<word>... N%", the word being the owner's
// `caption` (or `fixedCaption` where the program has one), or the number alone, "N%".
struct ProgressConfig {
    bool numberOnly = false;
    const char* fixedCaption = nullptr;
    // The control's background is erased before each paint (else the bar paints every pixel).
    bool erasesBackground = false;
};

// CAboutLinksDlg: its dialog resource, the controls of the credit, support and home-page
// links and of the version line, and the program's name on that line.
struct AboutConfig {
    UINT dialogId = 0;
    int creditLinkId = 0;
    int supportLinkId = 0;
    int homeLinkId = 0;
    int versionId = 0;
    const char* programName = "";
};

// CPleaseWaitDlg: its dialog resource and text control.
struct PleaseWaitConfig {
    UINT dialogId = 0;
    int textId = 0;
};

// CEraseDlg: its dialog resource and the quick-erase check box, Cancel and Erase buttons and
// status line.
struct EraseConfig {
    UINT dialogId = 0;
    int quickEraseId = 0;
    int cancelId = 0;
    int eraseId = 0;
    int statusId = 0;
};

struct ComponentConfig {
    IconButtonConfig iconButton;
    ProgressConfig progress;
    AboutConfig about;
    PleaseWaitConfig pleaseWait;
    EraseConfig erase;
};

// The program's configuration (its texts must live as long as the program).
void SetComponentConfig(const ComponentConfig& config);
ComponentConfig CurrentComponentConfig();

} // namespace controls
