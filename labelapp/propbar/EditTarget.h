#pragma once
// What a property dialog needs of the editing view behind the main window: the undo
// checkpoints, the redraw, and the current page (to tell whether an object still exists).
#include "labeldoc/document/CoverPage.h"

class CPropEditTarget
{
public:
    virtual ~CPropEditTarget() = default;
    // Undo checkpoint of the whole document and the modified flag.
    virtual void OnDocumentChanged() = 0;
    // Draws the current page again and invalidates the view.
    virtual void RenderPage() = 0;
    // The checkpoint the image effects take.
    virtual void CheckPointForProperty() = 0;
    virtual CCoverPage* CurrentPage() = 0;
};

// The target behind the main window's active view; null without a main window or view.
CPropEditTarget* ActiveEditTarget();
// Replaces the active view's target (null: back to the view's); for hosts without the view.
void SetEditTargetOverride(CPropEditTarget* target);

// Whether the object is on the current page (one of its objects or its background).
bool IsObjectOfPage(const CCoverPage* page, const CBaseObject* object);
