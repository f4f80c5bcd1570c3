/*
 * Declares the dialog for a vector image, with an object taken in by SetObject and written back by
 * Apply.
 */
#pragma once
// Properties of a metafile picture: position, size and keep-aspect.
#include "labelapp/propbar/ObjPropDlg.h"
#include "labeldoc/objects/VectorImage.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CVectorImagePropDlg : public CObjPropDlg
{
    DECLARE_DYNAMIC(CVectorImagePropDlg)
public:
    explicit CVectorImagePropDlg(CWnd* parent = nullptr);

    void SetObject(CBaseObject* obj) override;
    void UpdatePosition(CBaseObject* obj) override;
    // Takes no arguments because the message map also calls it directly for a click on the check
    // box.
    void Apply();

    // Copy of the check box, filled from the picture in SetObject and read back in Apply.
    BOOL m_bKeepAspect = FALSE;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnNumberKillFocus(UINT id);
    DECLARE_MESSAGE_MAP()
};
