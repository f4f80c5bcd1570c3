// Morvell, the S/VCD burner: the application object (the entry point is the framework's).
#include "videocd/MorvellApp.h"

CMorvellApp theApp;
