#include "labelapp/view/DialogLinks.h"

int RunTracksDialog(CZelvaneDoc*, CWnd*)
{
    return 0;
}

int RunLabelStockDialog(CZelvaneDoc*, CWnd*)
{
    return 0;
}

CWnd* ShowImageBrowser(CWnd* existing, CWnd*)
{
    return existing;
}
