/*
 * Declares the dialog that edits a CShape, with members that act as a buffer between the controls
 * and the shape.
 */
#pragma once
// Properties of a shape: position, size, border width, type, fill and border colours.
#include "labelapp/propbar/ColorButton.h"
#include "labelapp/propbar/ObjPropDlg.h"
#include "labeldoc/objects/Shape.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CShapePropDlg : public CObjPropDlg
{
    DECLARE_DYNAMIC(CShapePropDlg)
public:
    explicit CShapePropDlg(CWnd* parent = nullptr);

    void SetObject(CBaseObject* obj) override;
    void UpdatePosition(CBaseObject* obj) override;
    void Apply();

    int m_nBorderWidth = 1;
    // Index in the type list, and -1 while no entry is selected.
    int m_nType = -1;
    // The colours have no separate members: the buttons hold them, and Apply reads them from
    // there.
    CColorButton m_btnFill;
    CColorButton m_btnBorder;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    afx_msg void OnNumberKillFocus(UINT id);
    DECLARE_MESSAGE_MAP()
};
