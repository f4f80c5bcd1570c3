// The colour dialog over QColorDialog, or the answers a test scripted.
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"

#include <QColorDialog>
#include <deque>

using namespace mfc_internal;

namespace
{

// State shared by the whole process. Once active is set, nothing here clears it, so later colour
// dialogs are answered from the script too. An empty optional among the answers stands for a
// cancelled dialog.
struct ColorScript {
    bool active = false;
    std::deque<std::optional<COLORREF>> answers;
    std::vector<mfc_testing::ColorDialogCall> calls;
};
ColorScript& script()
{
    static ColorScript s;
    return s;
}

} // namespace

// Starts a fresh script: answers left over from an earlier one are replaced and the recorded calls
// are dropped.
void mfc_testing::scriptColorDialogs(const std::vector<std::optional<COLORREF>>& answers)
{
    script().active = true;
    script().answers.assign(answers.begin(), answers.end());
    script().calls.clear();
}

std::vector<mfc_testing::ColorDialogCall> mfc_testing::colorDialogCalls()
{
    return script().calls;
}

BOOL ChooseColor(LPCHOOSECOLOR cc)
{
    if (!cc)
        return FALSE;
    // Without CC_RGBINIT the dialog starts at black, whatever rgbResult holds. The mask keeps the
    // three colour bytes and drops the top one.
    const COLORREF initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFF : 0;
    std::optional<COLORREF> chosen;
    ColorScript& s = script();
    if (s.active) {
        s.calls.push_back({ cc->hwndOwner, initial, cc->Flags });
        // When the answers have run out, chosen stays empty and the call counts as a cancel.
        if (!s.answers.empty()) {
            chosen = s.answers.front();
            s.answers.pop_front();
        }
    } else {
        Window* ow = find(cc->hwndOwner);
        QWidget* parent = ow && ow->widget ? ow->widget->window() : nullptr;
        QColorDialog dlg(qColorOf(initial), parent);
        dlg.setOption(QColorDialog::DontUseNativeDialog, true);
        if (cc->lpCustColors)
            for (int i = 0; i < 16; ++i)
                QColorDialog::setCustomColor(i, qColorOf(cc->lpCustColors[i]));
        if (dlg.exec() == QDialog::Accepted)
            chosen = colorrefOf(dlg.selectedColor());
        // The custom colours are copied back after a cancel as well, so edits to the palette
        // outlive a rejected choice.
        if (cc->lpCustColors)
            for (int i = 0; i < 16; ++i)
                cc->lpCustColors[i] = colorrefOf(QColorDialog::customColor(i));
    }
    if (!chosen)
        return FALSE;
    cc->rgbResult = *chosen & 0xFFFFFF;
    return TRUE;
}

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_cc {}
{
    m_pParentWnd = parent;
    for (COLORREF& c : custom_)
        c = RGB(255, 255, 255);
    m_cc.lStructSize = sizeof m_cc;
    m_cc.rgbResult = initial;
    m_cc.lpCustColors = custom_;
    // A black initial colour leaves CC_RGBINIT off, which gives the same start because ChooseColor
    // then falls back to 0.
    m_cc.Flags = flags | (initial != 0 ? CC_RGBINIT : 0);
}

// ChooseColor writes rgbResult on success alone, so after IDCANCEL m_cc still holds the earlier
// colour.
INT_PTR CColorDialog::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_cc.hwndOwner = owner ? owner->m_hWnd : nullptr;
    return ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}
