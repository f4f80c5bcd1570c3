/*
 * Moves position and size between a drawing object and the edits of a property dialog, and holds
 * the steps derived dialogs share. Y and height change sign in both directions, so an object with
 * m_y = -250 shows 250. An edit runs in a fixed order: read the controls, get LiveTarget, write
 * only if it is not null, then pass it to FinishEdit.
 */
#include "labelapp/propbar/ObjPropDlg.h"

#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/afxstr.h"
#include "resources/zelvane/resource.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CObjPropDlg, CDialog)
IMPLEMENT_DYNAMIC(CNoObjectDlg, CObjPropDlg)

CObjPropDlg::CObjPropDlg(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent)
{
}

void CObjPropDlg::UpdatePosition(CBaseObject*)
{
}

void CObjPropDlg::SetObject(CBaseObject*)
{
}

void CObjPropDlg::TakePosition(const CBaseObject* obj)
{
    m_X = obj->m_x;
    m_Y = -obj->m_y;
    m_W = obj->m_width;
    m_H = -obj->m_height;
}

void CObjPropDlg::PutSize(CBaseObject* obj) const
{
    // The widening comes before the minus, so a typed INT_MIN can be negated without overflowing
    // int.
    obj->SetSize(m_W, -(long long)m_H);
}

void CObjPropDlg::PutPosition(CBaseObject* obj) const
{
    obj->SetPosition(m_X, -(long long)m_Y);
    PutSize(obj);
}

void CObjPropDlg::ShowPosition(const CBaseObject* obj)
{
    TakePosition(obj);
    const int values[4] = { m_X, m_Y, m_W, m_H };
    for (int i = 0; i < 4; ++i) {
        CString text;
        text.Format("%d", values[i]);
        // Writes straight to the four edits, whose ids must be consecutive, so the other controls
        // keep what they hold.
        SetDlgItemText(IDC_PROP_X + i, text);
    }
}

void CObjPropDlg::ExchangeNumber(CDataExchange* dx, int id, int& value)
{
    HWND edit = dx->PrepareEditCtrl(id);
    CString text;
    if (dx->m_bSaveAndValidate) {
        CWnd::FromHandle(edit)->GetWindowText(text);
        const char* s = text;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(s, &end, 10);
        const bool digits = end != s;
        while (*end == ' ' || *end == '\t')
            ++end;
        // "12 " gives 12, while "12a", an empty text or a value beyond int fails here and the old
        // number is written back.
        const bool number = digits && *end == 0 && errno == 0 && v >= INT_MIN && v <= INT_MAX;
        if (number) {
            value = (int)v;
            return;
        }
    }
    text.Format("%d", value);
    CWnd::FromHandle(edit)->SetWindowText(text);
}

CPropEditTarget* CObjPropDlg::LiveTarget() const
{
    CPropEditTarget* target = ActiveEditTarget();
    if (!target || !m_pObject || !IsObjectOfPage(target->CurrentPage(), m_pObject))
        return nullptr;
    return target;
}

void CObjPropDlg::FinishEdit(CPropEditTarget* target)
{
    target->OnDocumentChanged();
    target->RenderPage();
}

CNoObjectDlg::CNoObjectDlg(CWnd* parent)
    : CObjPropDlg(IDD_NO_OBJECT, parent)
{
}
