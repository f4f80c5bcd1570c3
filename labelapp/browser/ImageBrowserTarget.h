#pragma once
// What the image browser does to the page of the view it belongs to (the view implements it;
// the browser does not link the view).
#include "platform/mfc/afxwin.h"

class CBaseObject;

class CImageBrowserTarget
{
public:
    virtual ~CImageBrowserTarget() = default;
    // Where inserted pictures go: the page's top-left margin point 20 pixels down, in page
    // units.
    virtual CPoint InsertionPoint() = 0;
    // Puts the object on the current page, selected alone, as one undo step.
    virtual void InsertObject(CBaseObject* object) = 0;
    // Makes the picture file the current page's background and records the step.
    virtual void SetBackgroundImageFile(LPCTSTR path) = 0;
};
