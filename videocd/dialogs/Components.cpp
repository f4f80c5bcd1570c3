/*
 * Builds the burner's settings for the shared dialog components once, on the first call, and
 * returns that same object afterwards.
 */
#include "videocd/dialogs/Components.h"

const controls::ComponentConfig& MorvellComponents()
{
    static const controls::ComponentConfig config {
        controls::IconButtonConfig { true, true, false },
        controls::ProgressConfig { true, nullptr, true },
        controls::AboutConfig {},
        controls::PleaseWaitConfig {},
        controls::EraseConfig {},
    };
    return config;
}
