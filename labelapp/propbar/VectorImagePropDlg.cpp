/*
 * Shows the position, size and keep-aspect flag of a vector image and writes them back. SetObject
 * fills the members and the controls; leaving a number field or clicking the check box leads to
 * Apply, which reads the controls and stores the values if there is a live target.
 */
#include "labelapp/propbar/VectorImagePropDlg.h"

#include "platform/mfc/WinUserDefs.h"
#include "resources/zelvane/resource.h"

IMPLEMENT_DYNAMIC(CVectorImagePropDlg, CObjPropDlg)

BEGIN_MESSAGE_MAP(CVectorImagePropDlg, CObjPropDlg)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PROP_X, IDC_PROP_H, OnNumberKillFocus)
ON_BN_CLICKED(IDC_PROP_KEEP_ASPECT, Apply)
END_MESSAGE_MAP()

CVectorImagePropDlg::CVectorImagePropDlg(CWnd* parent)
    : CObjPropDlg(IDD_VECTOR_IMAGE_PROP, parent)
{
}

void CVectorImagePropDlg::DoDataExchange(CDataExchange* dx)
{
    CObjPropDlg::DoDataExchange(dx);
    ExchangeNumber(dx, IDC_PROP_X, m_X);
    ExchangeNumber(dx, IDC_PROP_Y, m_Y);
    ExchangeNumber(dx, IDC_PROP_W, m_W);
    ExchangeNumber(dx, IDC_PROP_H, m_H);
    DDX_Check(dx, IDC_PROP_KEEP_ASPECT, m_bKeepAspect);
}

// Expects a CVectorImage that is not null; the cast does not check it.
void CVectorImagePropDlg::SetObject(CBaseObject* obj)
{
    auto* picture = static_cast<CVectorImage*>(obj);
    m_pObject = obj;
    TakePosition(picture);
    m_bKeepAspect = picture->m_bKeepAspect;
    UpdateData(FALSE);
}

void CVectorImagePropDlg::UpdatePosition(CBaseObject* obj)
{
    ShowPosition(obj);
}

// Also the click handler of the keep-aspect box. The flag is stored after the position.
void CVectorImagePropDlg::Apply()
{
    UpdateData(TRUE);
    CPropEditTarget* target = LiveTarget();
    if (!target)
        return;
    auto* picture = static_cast<CVectorImage*>(m_pObject);
    PutPosition(picture);
    picture->m_bKeepAspect = m_bKeepAspect;
    FinishEdit(target);
}

// Skips the loss of focus of a hidden dialog, which is no edit by the user.
void CVectorImagePropDlg::OnNumberKillFocus(UINT)
{
    if (IsWindowVisible())
        Apply();
}
