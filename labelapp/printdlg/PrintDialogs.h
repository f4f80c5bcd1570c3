#pragma once
// One call for each dialog the view opens. Each runs its dialog modally over the document.
#include "labeldoc/document/LabelDocument.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

// The Print dialog on the document's three stocks; TRUE on "Next" (the job goes on). The
// stocks keep the choices either way.
BOOL RunPrintLabelDlg(CLabelDocument& doc, CWnd* parent);
// The Select Label Stock dialog on the document's three stocks; TRUE on OK (the caller then
// reads the stocks again and resizes the pages).
BOOL RunLabelStockDlg(CLabelDocument& doc, CWnd* parent);
// The Edit Text dialog; TRUE on OK with `text` changed.
BOOL RunEditTextDlg(CString& text, CWnd* parent);

// What the export dialogs collected; faces indexed disc, front, inside, back.
struct ExportChoice {
    CString name;
    CString folder;
    BOOL faces[4] = { FALSE, FALSE, FALSE, FALSE };
};
// The Export Image dialog starting in `folder`; TRUE on OK.
BOOL RunExportImageDlg(const CString& folder, ExportChoice& choice, CWnd* parent);
// The Export Layout dialog; TRUE on OK.
BOOL RunExportLayoutDlg(ExportChoice& choice, CWnd* parent);
