#pragma once
// An off-screen device context that paints without flicker.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"

// Draws into a bitmap of the target's clip box, in the target's coordinates, and copies it
// to the target when it goes. On a printer it draws straight into the target.
class CBufferedDC : public CDC
{
public:
    explicit CBufferedDC(CDC* target);
    ~CBufferedDC() override;
    CBufferedDC(const CBufferedDC&) = delete;
    CBufferedDC& operator=(const CBufferedDC&) = delete;

private:
    CDC* target_;
    CBitmap bitmap_;
    CBitmap* oldBitmap_ = nullptr;
    CRect clip_;
    bool buffered_ = false;
};
