// Exporting the pages: as JPEG pictures named after the page, or as layouts the gallery shows.
#include "controls/ProgramFolder.h"
#include "labelapp/printdlg/PrintDialogs.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/docclass/ZelvaneDoc.h"
#include "labeldoc/export/LayoutExport.h"
#include "labeldoc/export/PageExport.h"

void CZelvaneView::OnExportImages()
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    CString folder;
    GetProgramFolderInto(folder);
    ExportChoice choice;
    if (!RunExportImageDlg(folder, choice, this))
        return;
    ExportPageImages(*doc, choice.faces, choice.folder, choice.name);
    RenderPage();
    Invalidate(FALSE);
}

void CZelvaneView::OnExportLayouts()
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    ExportChoice choice;
    if (RunExportLayoutDlg(choice, this))
        ExportLayouts(*doc, choice.faces, choice.name);
    RenderPage();
    Invalidate(FALSE);
}
