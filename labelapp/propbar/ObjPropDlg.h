#pragma once
// The base of the property dialogs of the "Object Properties" bar, and the dialog shown
// when no object is selected. A dialog shows the fields of one drawing object and writes
// each edit straight into it, then tells the view (an undo step and a redraw).
#include "labelapp/propbar/EditTarget.h"
#include "labeldoc/objects/BaseObject.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CObjPropDlg : public CDialog
{
    DECLARE_DYNAMIC(CObjPropDlg)
public:
    CObjPropDlg(UINT templateId, CWnd* parent);

    // The object moved or was resized: refresh only its position and size fields.
    virtual void UpdatePosition(CBaseObject* obj);
    // The object becomes the edited one; every field is refreshed.
    virtual void SetObject(CBaseObject* obj);
    // Forgets the edited object (it may be deleted next).
    void ForgetObject() { m_pObject = nullptr; }
    CBaseObject* GetEditedObject() const { return m_pObject; }

    // Position and size as shown: X = m_x, Y = -m_y, W = m_width, H = -m_height.
    int m_X = 0;
    int m_Y = 0;
    int m_W = 0;
    int m_H = 0;

protected:
    // Enter and Esc do not close a dialog of the bar.
    void OnOK() override { }
    void OnCancel() override { }

    void TakePosition(const CBaseObject* obj);
    // X, Y, W, H (or W and H alone) into the object, bounded to what a document holds.
    void PutPosition(CBaseObject* obj) const;
    void PutSize(CBaseObject* obj) const;
    // The common UpdatePosition: X, Y, W, H from the object into edits 1000 to 1003.
    void ShowPosition(const CBaseObject* obj);
    // Number edit exchange without a message: a text that is not a number keeps the old
    // value, which the edit shows again.
    static void ExchangeNumber(CDataExchange* dx, int id, int& value);
    // The view to tell about an edit, when there is one and the edited object is still on its
    // current page; null otherwise (nothing may be written then).
    CPropEditTarget* LiveTarget() const;
    // The end of an edit: undo checkpoint and modified flag, redraw.
    static void FinishEdit(CPropEditTarget* target);

    CBaseObject* m_pObject = nullptr; // not owned
};

class CNoObjectDlg : public CObjPropDlg
{
    DECLARE_DYNAMIC(CNoObjectDlg)
public:
    explicit CNoObjectDlg(CWnd* parent = nullptr);
};
