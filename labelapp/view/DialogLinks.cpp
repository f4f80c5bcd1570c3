#include "labelapp/view/DialogLinks.h"

#include "labelapp/tracksdlg/TrackInfoDlg.h"

int RunTracksDialog(CZelvaneDoc* doc, CWnd* parent)
{
    return DoTracksDialog(doc, parent);
}

int RunLabelStockDialog(CZelvaneDoc*, CWnd*)
{
    return 0;
}

CWnd* ShowImageBrowser(CWnd* existing, CWnd*)
{
    return existing;
}
