/*
 * The constructor redirects drawing to a bitmap or borrows a printer's handles, and the destructor
 * copies the bitmap out or lets go of the handles; target must outlive the object.
 */
#include "controls/BufferedDC.h"
#include "platform/mfc/gdi/WinGdi.h"

CBufferedDC::CBufferedDC(CDC* target)
    : target_(target)
{
    if (!target->IsPrinting()) {
        target->GetClipBox(&clip_);
        CreateCompatibleDC(target);
        bitmap_.CreateCompatibleBitmap(target, clip_.Width(), clip_.Height());
        oldBitmap_ = SelectObject(&bitmap_);
        // With clip_.left 50, drawing at x 50 lands in bitmap column 0.
        SetWindowOrg(clip_.left, clip_.top);
        buffered_ = true;
    } else {
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        m_bPrinting = target->m_bPrinting;
    }
}

CBufferedDC::~CBufferedDC()
{
    if (buffered_) {
        target_->BitBlt(
            clip_.left, clip_.top, clip_.Width(), clip_.Height(), this, clip_.left, clip_.top, SRCCOPY);
        SelectObject(oldBitmap_);
    } else {
        // The target's handles are not ours to release.
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
    }
}
