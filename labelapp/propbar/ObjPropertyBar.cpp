/*
 * Keeps one child dialog per object class and switches between them as the selection changes.
 * SetObject maps the object to an index with ClassIndex, hides the dialog in use, shows the
 * matching one and hands it the object. The dialogs are created together in OnCreate, lose their
 * windows on destruction of the bar, and are deleted as C++ objects in the destructor. The object
 * itself is only borrowed, so SetObject(nullptr) has to be called before the current one is
 * deleted.
 */
#include "labelapp/propbar/ObjPropertyBar.h"

#include "labelapp/propbar/CirTextPropDlg.h"
#include "labelapp/propbar/EditTarget.h"
#include "labelapp/propbar/ImagePropDlg.h"
#include "labelapp/propbar/ObjPropDlg.h"
#include "labelapp/propbar/ShapePropDlg.h"
#include "labelapp/propbar/TextPropDlg.h"
#include "labelapp/propbar/VectorImagePropDlg.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

IMPLEMENT_DYNAMIC(CObjPropertyBar, CSizingControlBar)

BEGIN_MESSAGE_MAP(CObjPropertyBar, CSizingControlBar)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CObjPropertyBar::CObjPropertyBar() = default;

CObjPropertyBar::~CObjPropertyBar()
{
    for (CObjPropDlg*& dialog : m_dialogs) {
        delete dialog;
        dialog = nullptr;
    }
}

// IsKindOf also accepts derived classes, so the first match wins and a class derived from two
// steps of this chain would take the earlier index.
int CObjPropertyBar::ClassIndex(const CBaseObject* obj)
{
    if (!obj)
        return kNoObject;
    if (obj->IsKindOf(RUNTIME_CLASS(CText)))
        return kText;
    if (obj->IsKindOf(RUNTIME_CLASS(CCirText)))
        return kCirText;
    if (obj->IsKindOf(RUNTIME_CLASS(CShape)))
        return kShape;
    if (obj->IsKindOf(RUNTIME_CLASS(CImage)))
        return kImage;
    if (obj->IsKindOf(RUNTIME_CLASS(CVectorImage)))
        return kVectorImage;
    return kNoObject;
}

int CObjPropertyBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CSizingControlBar::OnCreate(cs) == -1)
        return -1;
    m_dialogs[kText] = new CTextPropDlg(this);
    m_dialogs[kCirText] = new CCirTextPropDlg(this);
    m_dialogs[kShape] = new CShapePropDlg(this);
    m_dialogs[kImage] = new CImagePropDlg(this);
    m_dialogs[kVectorImage] = new CVectorImagePropDlg(this);
    m_dialogs[kNoObject] = new CNoObjectDlg(this);
    // The order must follow the enum, because the same index picks both the dialog object and its
    // template.
    const UINT templates[kDialogs] = { IDD_TEXT_PROP, IDD_CIRTEXT_PROP, IDD_SHAPE_PROP, IDD_IMAGE_PROP,
        IDD_VECTOR_IMAGE_PROP, IDD_NO_OBJECT };
    // A dialog that fails to create makes OnCreate return -1, which cancels the bar's window; the
    // destructor still frees the objects already made.
    for (int i = 0; i < kDialogs; ++i)
        if (!m_dialogs[i]->Create(templates[i], this))
            return -1;
    for (int i = 0; i < kNoObject; ++i)
        m_dialogs[i]->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void CObjPropertyBar::OnDestroy()
{
    CSizingControlBar::OnDestroy();
    for (int i = 0; i < kNoObject; ++i)
        if (m_dialogs[i] && m_dialogs[i]->m_hWnd)
            m_dialogs[i]->DestroyWindow();
}

void CObjPropertyBar::SetObject(CBaseObject* obj)
{
    if (!obj) {
        if (m_pCurDialog)
            m_pCurDialog->ShowWindow(SW_HIDE);
        m_pCurObject = nullptr;
        m_pCurDialog = nullptr;
        // The object may be deleted next: no dialog keeps it.
        for (CObjPropDlg* dialog : m_dialogs)
            if (dialog)
                dialog->ForgetObject();
        if (m_dialogs[kNoObject])
            m_dialogs[kNoObject]->ShowWindow(SW_SHOW);
        return;
    }
    if (m_dialogs[kNoObject])
        m_dialogs[kNoObject]->ShowWindow(SW_HIDE);
    // A page's background is shown, never selected: its flag stays clear.
    CPropEditTarget* target = ActiveEditTarget();
    CCoverPage* page = target ? target->CurrentPage() : nullptr;
    if (!page || page->m_pBackground != obj)
        obj->m_bSelected = TRUE;
    const int a = ClassIndex(obj);
    // The previous object is still examined here, so it must be alive, and its index has to be
    // taken before m_pCurObject is overwritten.
    const int b = ClassIndex(m_pCurObject);
    m_pCurObject = obj;
    // Going from one text to another, for example, keeps the same dialog on screen and only
    // refills its fields.
    if (a == b) {
        if (m_pCurDialog)
            m_pCurDialog->SetObject(obj);
        return;
    }
    if (m_pCurDialog)
        m_pCurDialog->ShowWindow(SW_HIDE);
    if (a == kNoObject) {
        m_pCurDialog = nullptr;
        return;
    }
    m_pCurDialog = m_dialogs[a];
    if (!m_pCurDialog)
        return;
    m_pCurDialog->ShowWindow(SW_SHOW);
    m_pCurDialog->SetObject(obj);
}

void CObjPropertyBar::UpdatePosition(CBaseObject* obj)
{
    if (m_pCurDialog)
        m_pCurDialog->UpdatePosition(obj);
}
