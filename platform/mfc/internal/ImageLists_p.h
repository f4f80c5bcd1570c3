#pragma once
// Inside the window layer: the image lists behind HIMAGELIST handles, which list and tree
// views draw their items' images from.
#include "platform/mfc/WinUser.h"

#include <QIcon>
#include <QImage>
#include <vector>

namespace mfc_internal
{

struct ImageListObj {
    int cx = 16, cy = 16;
    std::vector<QImage> images;
    COLORREF bk = CLR_NONE;
};

// The list behind a handle, or null for a handle that is not a live list.
ImageListObj* imageListObject(HIMAGELIST list);
// One image of a list as an icon (null icon for a bad list or index).
QIcon iconFrom(HIMAGELIST list, int index);

} // namespace mfc_internal
