/*
 * Holds the program's one component configuration, which ties the shared dialogs to the resource
 * IDs of this program.
 */
#include "datadisc/Components.h"

#include "resources/tessaly/resource.h"

const controls::ComponentConfig& TessalyComponents()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const controls::ComponentConfig config {
        controls::IconButtonConfig {},
        controls::ProgressConfig {},
        controls::AboutConfig { IDD_ABOUTBOX, IDC_CREDIT_LINK, IDC_SUPPORT_LINK, IDC_HOME_LINK,
            IDC_ABOUT_VERSION, "Kavora Pluvane Tessaly " },
        controls::PleaseWaitConfig { IDD_PLEASE_WAIT, IDC_WAIT_TEXT },
        controls::EraseConfig {
            IDD_ERASE, IDC_QUICK_ERASE, IDC_ERASE_CANCEL, IDC_ERASE_START, IDC_WAIT_TEXT },
    };
    return config;
}
