#include "labelapp/view/DialogLinks.h"

#include "labelapp/printdlg/PrintDialogs.h"
#include "labelapp/tracksdlg/TrackInfoDlg.h"
#include "labeldoc/docclass/ZelvaneDoc.h"

int RunTracksDialog(CZelvaneDoc* doc, CWnd* parent)
{
    return DoTracksDialog(doc, parent);
}

int RunLabelStockDialog(CZelvaneDoc* doc, CWnd* parent)
{
    return doc ? RunLabelStockDlg(*doc, parent) : 0;
}

CWnd* ShowImageBrowser(CWnd* existing, CWnd*)
{
    return existing;
}
