// Zelvane, the label designer.
#include "labelapp/app/ZelvaneApp.h"

CZelvaneApp theApp;
