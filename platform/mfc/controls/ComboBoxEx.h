/*
 * Forwards calls to an extended combo box window as CBEM_* messages and casts the replies, keeping
 * no state of its own. Item data travels in a COMBOBOXEXITEM, where the mask says which of the
 * other fields count. The window must exist before a wrapper is called, because each one sends to
 * its handle. News flows back to the parent as CBEN_* notifications, whose structures start with
 * an NMHDR so that the code can be read before the rest is cast.
 */
#pragma once
// CComboBoxEx: combo boxes whose items carry images and an indent ("ComboBoxEx32"). The window
// holds a combo box child (GetComboBoxCtrl) and, for the drop-down style, an edit child over
// its selection field (GetEditCtrl); CB_* messages sent to it reach the combo box.
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/controls/Edit.h"
#include "platform/mfc/controls/ImageList.h"

#define WC_COMBOBOXEX "ComboBoxEx32"
#define CBEMAXSTRLEN 260

#define CBEIF_TEXT 0x00000001
#define CBEIF_IMAGE 0x00000002
#define CBEIF_SELECTEDIMAGE 0x00000004
#define CBEIF_OVERLAY 0x00000008
#define CBEIF_INDENT 0x00000010
#define CBEIF_LPARAM 0x00000020
#define CBEIF_DI_SETITEM 0x10000000

#ifndef I_IMAGECALLBACK
// By Win32 convention -1 makes the control ask its parent for the image through CBEN_GETDISPINFO.
// Other common-control headers define the same name, hence the guard.
#define I_IMAGECALLBACK (-1)
#endif
#define I_INDENTCALLBACK (-1)

#define CBES_EX_NOEDITIMAGE 0x00000001
#define CBES_EX_NOEDITIMAGEINDENT 0x00000002
#define CBES_EX_PATHWORDBREAKPROC 0x00000004
#define CBES_EX_NOSIZELIMIT 0x00000008
#define CBES_EX_CASESENSITIVE 0x00000010

#define CBEM_INSERTITEMA (WM_USER + 1)
#define CBEM_SETIMAGELIST (WM_USER + 2)
#define CBEM_GETIMAGELIST (WM_USER + 3)
#define CBEM_GETITEMA (WM_USER + 4)
#define CBEM_SETITEMA (WM_USER + 5)
// Deletion has no number of its own in the WM_USER range: it is the plain combo box message.
#define CBEM_DELETEITEM CB_DELETESTRING
#define CBEM_GETCOMBOCONTROL (WM_USER + 6)
#define CBEM_GETEDITCONTROL (WM_USER + 7)
#define CBEM_SETEXSTYLE (WM_USER + 8)
#define CBEM_GETEXSTYLE (WM_USER + 9)
#define CBEM_GETEXTENDEDSTYLE (WM_USER + 9)
#define CBEM_HASEDITCHANGED (WM_USER + 10)
#define CBEM_SETEXTENDEDSTYLE (WM_USER + 14)
#define CBEM_INSERTITEM CBEM_INSERTITEMA
#define CBEM_GETITEM CBEM_GETITEMA
#define CBEM_SETITEM CBEM_SETITEMA

// Unsigned wraparound keeps these codes clear of small positive ones: 0U - 800U is 4294966496, or
// -800 when read as signed, and later codes count down from there.
#define CBEN_FIRST (0U - 800U)
#define CBEN_GETDISPINFOA (CBEN_FIRST - 0)
#define CBEN_INSERTITEM (CBEN_FIRST - 1)
#define CBEN_DELETEITEM (CBEN_FIRST - 2)
#define CBEN_BEGINEDIT (CBEN_FIRST - 4)
#define CBEN_ENDEDITA (CBEN_FIRST - 5)
#define CBEN_GETDISPINFO CBEN_GETDISPINFOA
#define CBEN_ENDEDIT CBEN_ENDEDITA

// Why an edit ended (NMCBEENDEDIT::iWhy).
#define CBENF_KILLFOCUS 1
#define CBENF_RETURN 2
#define CBENF_ESCAPE 3
#define CBENF_DROPDOWN 4

struct COMBOBOXEXITEM {
    UINT mask;
    // Zero-based; on insertion -1 appends the item at the end.
    INT_PTR iItem;
    LPSTR pszText;
    // Size of the pszText buffer, needed when text is being fetched.
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int iOverlay;
    int iIndent; // in steps of 10 pixels
    LPARAM lParam;
};
typedef COMBOBOXEXITEM* PCOMBOBOXEXITEM;
typedef const COMBOBOXEXITEM* PCCOMBOBOXEXITEM;

struct NMCOMBOBOXEX {
    NMHDR hdr;
    COMBOBOXEXITEM ceItem;
};
typedef NMCOMBOBOXEX* PNMCOMBOBOXEX;

struct NMCBEENDEDIT {
    NMHDR hdr;
    BOOL fChanged;
    int iNewSelection;
    char szText[CBEMAXSTRLEN];
    int iWhy;
};
typedef NMCBEENDEDIT* PNMCBEENDEDIT;

class CComboBoxEx : public CComboBox
{
    DECLARE_DYNAMIC(CComboBoxEx)
public:
    CComboBoxEx() = default;
    // Goes straight to CWnd::CreateEx with this window class, bypassing the base combo box's
    // creation. WS_CHILD is added here, so callers may leave it out.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, WC_COMBOBOXEX, nullptr, style | WS_CHILD, rect, parent, id);
    }
    int InsertItem(const COMBOBOXEXITEM* item) { return (int)SendMessage(CBEM_INSERTITEM, 0, (LPARAM)item); }
    BOOL SetItem(const COMBOBOXEXITEM* item) { return (BOOL)SendMessage(CBEM_SETITEM, 0, (LPARAM)item); }
    BOOL GetItem(COMBOBOXEXITEM* item) { return (BOOL)SendMessage(CBEM_GETITEM, 0, (LPARAM)item); }
    // The count of items left, or CB_ERR.
    int DeleteItem(int index) { return (int)SendMessage(CBEM_DELETEITEM, (WPARAM)index); }
    // Passing null detaches the list. The control does not take ownership, so the caller keeps the
    // list alive while it is in use.
    CImageList* SetImageList(CImageList* list)
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
            SendMessage(CBEM_SETIMAGELIST, 0, (LPARAM)(list ? list->GetSafeHandle() : nullptr))));
    }
    CImageList* GetImageList() const
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_GETIMAGELIST)));
    }
    CComboBox* GetComboBoxCtrl() { return (CComboBox*)FromHandle((HWND)SendMessage(CBEM_GETCOMBOCONTROL)); }
    // Null for a drop-down list, which has no edit box.
    CEdit* GetEditCtrl() { return (CEdit*)FromHandle((HWND)SendMessage(CBEM_GETEDITCONTROL)); }
    DWORD GetExtendedStyle() const { return (DWORD)SendMessage(CBEM_GETEXTENDEDSTYLE); }
    // Only the bits in mask change: CBES_EX_CASESENSITIVE with styles 0 clears that bit and leaves
    // the others. A zero mask applies styles to all of them.
    DWORD SetExtendedStyle(DWORD mask, DWORD styles)
    {
        return (DWORD)SendMessage(CBEM_SETEXTENDEDSTYLE, mask, styles);
    }
    BOOL HasEditChanged() { return (BOOL)SendMessage(CBEM_HASEDITCHANGED); }
};
