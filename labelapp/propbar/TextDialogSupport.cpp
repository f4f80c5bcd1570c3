/*
 * Helper functions that translate between a LOGFONT and the face and size lists, and run the
 * track-field menu and the long-text editor. List sizes are device units and font heights are
 * logical units, so the conversions go through a reference context. SelectFont carries a font into
 * the lists, while TakeSelectedFace and SelectedHeight carry the selection back.
 */
#include "labelapp/propbar/TextDialogSupport.h"

#include "labelapp/printdlg/EditTextDlg.h"
#include "labeldoc/buffers/BackBufferDC.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"

#include <cstring>

namespace text_dialogs
{

// A position here is also the position in the size list, so FillSizeCombo's order must be kept by
// the combo box: index 7 means size 14 in both.
const int kFontSizes[kSizeCount] = { 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 36, 48, 72 };

namespace
{

// Sizes convert through the view's reference context; before the view made it, through
// the screen in the same mapping.
template <typename F> void WithReferenceDC(F&& use)
{
    // Both directions must use the same mapping, or a size turned into a height would not come
    // back as the same list entry.
    if (g_pRefDC) {
        use(g_pRefDC);
        return;
    }
    CClientDC screen(nullptr);
    screen.SetMapMode(MM_HIMETRIC);
    use(&screen);
}

} // namespace

const controls::IconButtonConfig& ButtonConfig()
{
    // Built on the first call and then shared by reference among the buttons.
    static const controls::IconButtonConfig config = [] {
        controls::IconButtonConfig c;
        c.readsStyle = true;
        return c;
    }();
    return config;
}

void SetUpButton(CIconButton& button, UINT iconId, const CString& tip)
{
    button.SetIcons(iconId, (int)iconId);
    button.SetStateColor(CIconButton::COLOR_BK_IN, GetSysColor(COLOR_BTNFACE) + 0x1E1E1E, TRUE);
    button.SetToolTipText(tip);
}

void FillSizeCombo(CComboBox& sizes)
{
    for (int size : kFontSizes) {
        CString text;
        text.Format("%d", size);
        sizes.AddString(text);
    }
}

int SizeToHeight(int size)
{
    // Converted as an extent rather than a point, so the context's origin plays no part.
    CSize s(size, size);
    WithReferenceDC([&](CDC* dc) { dc->DPtoLP(&s); });
    return s.cx;
}

int HeightToSize(int height)
{
    CSize s(height, height);
    WithReferenceDC([&](CDC* dc) { dc->LPtoDP(&s); });
    return s.cx;
}

void SelectFont(CFontCombo& faces, CComboBox& sizes, const LOGFONT& lf)
{
    char face[LF_FACESIZE];
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    // A name may fill the whole array without a terminator, so the last byte is forced to zero
    // before it is used as a string.
    face[LF_FACESIZE - 1] = 0;
    // The object's own values, never the previous object's: a face that is not installed
    // is shown by its name, a size the list does not hold as no size.
    const int faceIndex = faces.FindFace(face);
    faces.SetCurSel(faceIndex);
    if (faceIndex == -1)
        faces.SetWindowText(face);
    const int size = HeightToSize(lf.lfHeight);
    int sizeIndex = -1;
    // A size of 13 matches nothing and leaves -1, which clears the selection.
    for (int i = 0; i < kSizeCount && sizeIndex == -1; ++i)
        if (kFontSizes[i] == size)
            sizeIndex = i;
    sizes.SetCurSel(sizeIndex);
}

bool TakeSelectedFace(const CFontCombo& faces, LOGFONT& lf)
{
    const LOGFONT* item = faces.ItemFont(faces.GetCurSel());
    // Without an item font the caller's LOGFONT stays untouched and false is returned.
    if (!item)
        return false;
    std::memcpy(lf.lfFaceName, item->lfFaceName, LF_FACESIZE);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return true;
}

int SelectedHeight(const CComboBox& sizes)
{
    const int index = sizes.GetCurSel();
    // Zero stands for no selected size, so a caller must test for it before storing the result as
    // a height.
    return index >= 0 && index < kSizeCount ? SizeToHeight(kFontSizes[index]) : 0;
}

const char* TrackFieldText(UINT command)
{
    switch (command) {
    case ID_TRACK_ARTIST_TITLE_TIME:
        return "<artist01>  <title01>  <playtime01>";
    case ID_TRACK_ARTIST_TITLE_TIME_DASHED:
        return "<artist01>-<title01>-<playtime01>";
    case ID_TRACK_TITLE_TIME:
        return "<title01>  <playtime01>";
    case ID_TRACK_ARTIST_TITLE:
        return "<artist01>  <title01>";
    case ID_TRACK_ALBUM_TITLE:
        return "<albumtitle>";
    case ID_TRACK_ALBUM_ARTIST:
        return "<albumartist>";
    case ID_TRACK_ALBUM_TIME:
        return "<albumtime>";
    default:
        return nullptr;
    }
}

void ShowTrackFieldMenu(CWnd* dialog)
{
    CPoint at;
    GetCursorPos(&at);
    // With the cursor at (-1, -1), the menu opens 5 pixels inside the dialog's corner instead.
    if (at.x == -1 && at.y == -1) {
        at = CPoint(5, 5);
        dialog->ClientToScreen(&at);
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_TRACK_MENU))
        return;
    // The choice comes back to the dialog as a WM_COMMAND, which CTextDialogBase routes to
    // OnTrackField. The popup belongs to the loaded menu and goes with it.
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, dialog);
    menu.DestroyMenu();
}

bool EditLongText(CString& text)
{
    CEditTextDlg dialog;
    dialog.m_strText = text;
    // Cancelling and confirming an empty text are treated alike: the caller's text is left as it
    // was.
    if (dialog.DoModal() != IDOK || dialog.m_strText.IsEmpty())
        return false;
    text = dialog.m_strText;
    return true;
}

} // namespace text_dialogs
