/*
 * Keeps one unowned pointer to the layout list; registering a second link replaces the first and
 * deletes nothing.
 */
#include "labeldoc/document/LayoutListLink.h"

namespace
{
CLayoutListLink* g_layoutList = nullptr; // UI thread only
} // namespace

CLayoutListLink* LayoutListLink()
{
    return g_layoutList;
}

void SetLayoutListLink(CLayoutListLink* link)
{
    g_layoutList = link;
}

void ClearLayoutListLink(CLayoutListLink* link)
{
    if (g_layoutList == link)
        g_layoutList = nullptr;
}
