// Exporting the pages: as JPEG pictures named after the page, or as layouts the gallery shows.
#include "controls/ProgramFolder.h"
#include "labelapp/printdlg/PrintDialogs.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/docclass/ZelvaneDoc.h"
#include "labeldoc/document/LayoutListLink.h"
#include "labeldoc/export/LayoutExport.h"
#include "labeldoc/export/PageExport.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/MessageBox.h"
#include "platform/win/wintypes.h"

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
    // New thumbnails show, also when the dialog was cancelled.
    if (CLayoutListLink* layouts = LayoutListLink())
        layouts->ReloadLayouts();
}

void CZelvaneView::ApplyLayoutFile(LPCTSTR path)
{
    CZelvaneDoc* doc = GetDocument();
    CCoverPage* page = CurrentPage();
    if (!doc || !page)
        return;
    // The earlier layout's objects go: no gesture or property bar may keep one.
    CObList earlier;
    for (POSITION pos = page->m_objects.GetHeadPosition(); pos;) {
        auto* object = static_cast<CBaseObject*>(page->m_objects.GetNext(pos));
        if (object->m_bFromLayout)
            earlier.AddTail(object);
    }
    if (!earlier.IsEmpty()) {
        EndGesture();
        ForgetShownObjects(earlier);
    }
    bool unsound = false;
    if (!::ApplyLayoutFile(*doc, *page, path, &unsound)) {
        // Nothing changed: the bar shows the single selected object again.
        if (page->m_selection.GetCount() == 1)
            ShowInBar(static_cast<CBaseObject*>(page->m_selection.GetHead()));
        // A layout that cannot be opened is passed over; one that was read and refused (damaged,
        // or a value past a document's limits) is said, with its name.
        if (unsound) {
            CArchiveException refused(CArchiveException::badIndex, path);
            refused.ReportError(MB_ICONEXCLAMATION);
        }
        return;
    }
    OnDocumentChanged();
    DeselectAll();
    RenderPage();
    Invalidate();
}
