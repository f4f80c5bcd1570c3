#pragma once
// The application's list of layouts (the art gallery's Layouts tab), which follows the
// document's current page and shows new layouts after an export. The main window registers
// it; without one the document changes only its page.
class CLayoutListLink
{
public:
    virtual ~CLayoutListLink() = default;
    // Shows the layouts of the page (0 disc .. 3 back).
    virtual void ShowPageLayouts(int page) = 0;
    // Reads the shown folders again.
    virtual void ReloadLayouts() = 0;
};

// The registered list, null when none.
CLayoutListLink* LayoutListLink();
void SetLayoutListLink(CLayoutListLink* link);
// Clears the registration when it is still this link's.
void ClearLayoutListLink(CLayoutListLink* link);
