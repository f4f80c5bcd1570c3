/*
 * Wraps each dialog in a function that sets its members, runs it and returns whether it ended with
 * IDOK. The stock dialogs get pointers into the document, so their changes do not depend on the
 * return value. The text and export dialogs work on their own members, which are copied to the
 * caller only after IDOK.
 */
#include "labelapp/printdlg/PrintDialogs.h"

#include "labelapp/printdlg/EditTextDlg.h"
#include "labelapp/printdlg/ExportImageDlg.h"
#include "labelapp/printdlg/ExportLayoutDlg.h"
#include "labelapp/printdlg/LabelStockDlg.h"
#include "labelapp/printdlg/PrintLabelDlg.h"
#include "platform/win/MessageBox.h"

namespace
{
// The dialog keeps addresses of members of `doc`, so the document must outlive it.
template <class D> void attachStocks(D& dlg, CLabelDocument& doc)
{
    dlg.m_pDiscStock = &doc.m_stockDisc;
    dlg.m_pFrontInsideStock = &doc.m_stockFrontInside;
    dlg.m_pBackStock = &doc.m_stockBack;
}

// Works for both export dialogs because they use the same four flag names.
template <class D> void takeFaces(const D& dlg, ExportChoice& choice)
{
    choice.faces[0] = dlg.m_bDisc;
    choice.faces[1] = dlg.m_bFront;
    choice.faces[2] = dlg.m_bInside;
    choice.faces[3] = dlg.m_bBack;
}
} // namespace

BOOL RunPrintLabelDlg(CLabelDocument& doc, CWnd* parent)
{
    CPrintLabelDlg dlg(parent);
    attachStocks(dlg, doc);
    return dlg.DoModal() == IDOK;
}

BOOL RunLabelStockDlg(CLabelDocument& doc, CWnd* parent)
{
    CLabelStockDlg dlg(parent);
    attachStocks(dlg, doc);
    return dlg.DoModal() == IDOK;
}

BOOL RunEditTextDlg(CString& text, CWnd* parent)
{
    CEditTextDlg dlg(parent);
    dlg.m_strText = text;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    text = dlg.m_strText;
    return TRUE;
}

BOOL RunExportImageDlg(const CString& folder, ExportChoice& choice, CWnd* parent)
{
    CExportImageDlg dlg(parent);
    dlg.m_strExportFolder = folder;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    choice.name = dlg.m_strImageName;
    choice.folder = dlg.m_strExportFolder;
    takeFaces(dlg, choice);
    return TRUE;
}

BOOL RunExportLayoutDlg(ExportChoice& choice, CWnd* parent)
{
    CExportLayoutDlg dlg(parent);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // This dialog asks for no folder, so choice.folder keeps the caller's value.
    choice.name = dlg.m_strLayoutName;
    takeFaces(dlg, choice);
    return TRUE;
}
