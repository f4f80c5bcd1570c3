/*
 * Builds one constant table of dialog ids, texts and switches on the first call and returns the
 * same object each time, so a reference to it stays valid until the program exits.
 */
#include "audiocd/Components.h"

#include "resources/cantrel/resource.h"

const controls::ComponentConfig& CantrelComponents()
{
    static const controls::ComponentConfig config {
        controls::IconButtonConfig { false, false, false },
        controls::ProgressConfig { false, "Burning", false },
        controls::AboutConfig { IDD_ABOUTBOX, IDC_ABOUT_CREDIT, IDC_ABOUT_SUPPORT, IDC_ABOUT_HOME,
            IDC_ABOUT_VERSION, "Kavora Pluvane Cantrel " },
        controls::PleaseWaitConfig {},
        controls::EraseConfig {
            IDD_ERASE, IDC_QUICK_ERASE, IDC_ERASE_CANCEL, IDC_ERASE_START, IDC_ERASE_STATUS },
    };
    return config;
}
