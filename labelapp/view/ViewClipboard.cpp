// Cut, copy and paste: the selection as the private "CF_ZVD" object list; text and pictures
// from other programs paste as new objects.
#include "labelapp/view/PictureLinks.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/document/MemoryArchive.h"
#include "labeldoc/document/ObjectList.h"
#include "labeldoc/objects/Text.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxarch.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

#include <string>

namespace
{
// The bytes of a clipboard block (the clipboard keeps the block).
std::string blockBytes(HANDLE block)
{
    std::string out;
    if (!block)
        return out;
    // GlobalSize may exceed what was asked for on allocation, so the result can carry extra bytes
    // at its end.
    const SIZE_T size = ::GlobalSize(block);
    if (const void* data = ::GlobalLock(block)) {
        out.assign(static_cast<const char*>(data), size);
        ::GlobalUnlock(block);
    }
    return out;
}
} // namespace

BOOL CZelvaneView::CopySelection()
{
    CCoverPage* page = CurrentPage();
    if (!page)
        return FALSE;
    // Serialised before the clipboard is opened, so other programs are kept out only for the short
    // copying below.
    const std::string bytes = StoreToBytes([page](CArchive& ar) { WriteObjectList(ar, page->m_selection); });
    if (!::OpenClipboard(m_hWnd)) {
        AfxMessageBox(IDS_CLIPBOARD_OPEN_FAILED);
        return FALSE;
    }
    BOOL placed = FALSE;
    if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes.size())) {
        if (void* data = ::GlobalLock(block)) {
            memcpy(data, bytes.data(), bytes.size());
            ::GlobalUnlock(block);
        }
        ::EmptyClipboard();
        // Once this succeeds the system owns the block and it must not be freed here.
        // EmptyClipboard has to come first, because it makes this window the clipboard's owner.
        placed = ::SetClipboardData(m_cfZvd, block) != nullptr;
        if (!placed)
            ::GlobalFree(block);
    }
    ::CloseClipboard();
    return placed;
}

void CZelvaneView::OnEditCopy()
{
    CopySelection();
}

void CZelvaneView::OnEditCut()
{
    // Only what reached the clipboard is deleted.
    if (CopySelection())
        DeleteSelected();
}

void CZelvaneView::OnEditPaste()
{
    CZelvaneDoc* doc = GetDocument();
    CCoverPage* page = CurrentPage();
    if (!doc || !page)
        return;
    if (!::OpenClipboard(m_hWnd)) {
        AfxMessageBox(IDS_CLIPBOARD_OPEN_FAILED);
        return;
    }
    bool pasted = false;
    // The first format present decides: a private list that cannot be read does not fall back to
    // text.
    if (::IsClipboardFormatAvailable(m_cfZvd)) {
        // Read into a list of our own: the page changes only when the whole list was read.
        const std::string bytes = blockBytes(::GetClipboardData(m_cfZvd));
        CObList loaded;
        if (!LoadFromBytes(
                bytes.data(), bytes.size(), [&loaded](CArchive& ar) { ReadObjectList(ar, loaded); })) {
            // A failed read may leave some objects in the list, and nothing else owns them yet.
            DeleteObjects(loaded);
        } else {
            pasted = true;
            if (!loaded.IsEmpty()) {
                EndGesture();
                DeselectAll();
                // Runs from tail to head, so the head is added last; it is also the one selected
                // afterwards. The document takes the objects, and CObList does not delete its
                // elements when `loaded` goes away.
                for (POSITION pos = loaded.GetTailPosition(); pos;)
                    doc->AddObject(static_cast<CBaseObject*>(loaded.GetPrev(pos)));
                DeselectAll();
                SelectObject(static_cast<CBaseObject*>(loaded.GetHead()));
                OnDocumentChanged();
            }
        }
    } else if (::IsClipboardFormatAvailable(CF_TEXT)) {
        std::string text = blockBytes(::GetClipboardData(CF_TEXT));
        // Cuts at the terminating zero: a 16-byte block holding "CD" becomes 2 characters. The
        // search is bounded by the size, so a block with no zero is kept whole.
        text.resize(strnlen(text.c_str(), text.size()));
        const int marginX = m_geometry.MarginX(), marginY = m_geometry.MarginY();
        RECT box { marginX, marginY, marginX + 200, marginY + 48 };
        m_backBuffer.DPtoLP(&box);
        AddAndSelect(new CText(box, RGB(0, 0, 0), CString(text.c_str())));
        pasted = true;
    } else if (::IsClipboardFormatAvailable(CF_DIB)) {
        const std::string dib = blockBytes(::GetClipboardData(CF_DIB));
        POINT at { m_geometry.MarginX(), m_geometry.MarginY() + 20 };
        m_backBuffer.DPtoLP(&at);
        if (CBaseObject* picture = PictureFromDib(dib.data(), dib.size(), at)) {
            // Fitted before it joins the page, so the page gets it in its final size.
            FitPictureToPage(picture, *page);
            AddAndSelect(picture);
            pasted = true;
        }
    }
    ::CloseClipboard();
    // Still false when no known format was there or its data was refused; an empty private list
    // counts as pasted. The box comes after CloseClipboard, so other programs can use the
    // clipboard while it is up.
    if (!pasted) {
        AfxMessageBox(IDS_CLIPBOARD_NO_DATA);
        return;
    }
    Redraw();
}

void CZelvaneView::OnUpdateEditPaste(CCmdUI* ui)
{
    // Tests the same three formats as OnEditPaste, by presence only, so the paste can still fail
    // on the data.
    ui->Enable(::IsClipboardFormatAvailable(m_cfZvd) || ::IsClipboardFormatAvailable(CF_TEXT)
        || ::IsClipboardFormatAvailable(CF_DIB));
}
