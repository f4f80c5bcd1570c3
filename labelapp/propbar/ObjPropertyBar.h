#pragma once
// The "Object Properties" bar: six property dialogs (text, circular text, shape, image,
// vector image, and "no object"), of which it shows the one of the selected object's class.
#include "labelapp/view/PropertyBarLink.h"
#include "platform/mfc/afxext.h"

class CBaseObject;
class CObjPropDlg;

class CObjPropertyBar : public CSizingControlBar, public CObjPropertyBarLink
{
    DECLARE_DYNAMIC(CObjPropertyBar)
public:
    enum { kText = 0, kCirText, kShape, kImage, kVectorImage, kNoObject, kDialogs };

    CObjPropertyBar();
    ~CObjPropertyBar() override;

    // Shows the dialog of the object's class with its values ("no object" for null).
    void SetObject(CBaseObject* obj) override;
    // The object moved or was resized.
    void UpdatePosition(CBaseObject* obj) override;
    CBaseObject* GetObject() const override { return m_pCurObject; }

    // The dialog's index for an object's class (kNoObject for null or another class).
    static int ClassIndex(const CBaseObject* obj);
    CObjPropDlg* Dialog(int index) const { return m_dialogs[index]; }
    CObjPropDlg* CurrentDialog() const { return m_pCurDialog; }
    CBaseObject* CurrentObject() const { return m_pCurObject; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CObjPropDlg* m_dialogs[kDialogs] = {};
    CBaseObject* m_pCurObject = nullptr;
    CObjPropDlg* m_pCurDialog = nullptr;
};
