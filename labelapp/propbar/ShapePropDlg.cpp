/*
 * Shows a shape's values in the dialog and writes them all back after an edit to one of them.
 * SetObject copies shape to members to controls, and Apply goes the other way, from controls to
 * members to shape. Colour clicks, a new type and a number edit losing the focus all end in Apply.
 */
#include "labelapp/propbar/ShapePropDlg.h"

#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/controls/ComboBox.h"
#include "resources/zelvane/resource.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CShapePropDlg, CObjPropDlg)

BEGIN_MESSAGE_MAP(CShapePropDlg, CObjPropDlg)
ON_BN_CLICKED(IDC_PROP_FILL_COLOR, Apply)
ON_BN_CLICKED(IDC_PROP_BORDER_COLOR, Apply)
ON_CBN_SELCHANGE(IDC_PROP_SHAPE_TYPE, Apply)
ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PROP_X, IDC_PROP_BORDER_WIDTH, OnNumberKillFocus)
END_MESSAGE_MAP()

CShapePropDlg::CShapePropDlg(CWnd* parent)
    : CObjPropDlg(IDD_SHAPE_PROP, parent)
{
}

void CShapePropDlg::DoDataExchange(CDataExchange* dx)
{
    CObjPropDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROP_FILL_COLOR, m_btnFill);
    DDX_Control(dx, IDC_PROP_BORDER_COLOR, m_btnBorder);
    ExchangeNumber(dx, IDC_PROP_X, m_X);
    ExchangeNumber(dx, IDC_PROP_Y, m_Y);
    ExchangeNumber(dx, IDC_PROP_W, m_W);
    ExchangeNumber(dx, IDC_PROP_H, m_H);
    ExchangeNumber(dx, IDC_PROP_BORDER_WIDTH, m_nBorderWidth);
    DDX_CBIndex(dx, IDC_PROP_SHAPE_TYPE, m_nType);
}

BOOL CShapePropDlg::OnInitDialog()
{
    // The list is filled before the base call, whose data exchange selects by index. That index is
    // stored as the shape's type, so the strings must stay in the order of the CShape values.
    auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_PROP_SHAPE_TYPE));
    for (const char* type : { "Rectangle", "Round Rectangle", "ellipse", "Diamond" })
        types->AddString(type);
    return CObjPropDlg::OnInitDialog();
}

void CShapePropDlg::SetObject(CBaseObject* obj)
{
    // The cast is unchecked: the caller must pass a CShape, as the bar does by choosing the dialog
    // through ClassIndex.
    auto* shape = static_cast<CShape*>(obj);
    m_pObject = obj;
    TakePosition(shape);
    m_nBorderWidth = shape->m_nBorderWidth;
    m_btnFill.SetColorSilently(shape->m_crFill);
    m_btnBorder.SetColorSilently(shape->m_crBorder);
    m_nType = shape->m_nType;
    UpdateData(FALSE);
}

void CShapePropDlg::UpdatePosition(CBaseObject* obj)
{
    ShowPosition(obj);
}

void CShapePropDlg::Apply()
{
    UpdateData(TRUE);
    CPropEditTarget* target = LiveTarget();
    if (!target)
        return;
    auto* shape = static_cast<CShape*>(m_pObject);
    PutPosition(shape);
    // Negative widths are kept too, down to -kMaxBorderWidth.
    shape->m_nBorderWidth = std::clamp(m_nBorderWidth, -kMaxBorderWidth, kMaxBorderWidth);
    // With no list selection m_nType is -1, and the shape keeps its type.
    if (m_nType >= CShape::rectangle && m_nType <= CShape::diamond)
        shape->m_nType = m_nType;
    shape->m_crFill = m_btnFill.GetColor();
    shape->m_crBorder = m_btnBorder.GetColor();
    FinishEdit(target);
}

void CShapePropDlg::OnNumberKillFocus(UINT)
{
    // A focus change while the dialog is hidden must not write its fields into the object.
    if (IsWindowVisible())
        Apply();
}
