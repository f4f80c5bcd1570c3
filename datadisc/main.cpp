// Tessaly, the data-disc burner: the application object (the entry point is the framework's).
#include "datadisc/TessalyApp.h"

CTessalyApp theApp;
