// Scroll bars ("ScrollBar") as standalone controls, and the class library's CScrollBar.
#include "platform/mfc/controls/ScrollBar.h"
#include "platform/mfc/internal/Controls_p.h"

namespace mfc_internal
{

namespace
{

QWidget* makeScrollBar(Window* w)
{
    return new PlainWidget(w);
}

const char* const scrollBarNames[] = { "scrollbar", nullptr };

} // namespace

const ControlClass scrollBarClass { Kind::ScrollBar, scrollBarNames, recordProc<nativeDefault>, CS_DBLCLKS,
    makeScrollBar, applyTabStopStyle, newTemporary<CScrollBar>, nullptr, nullptr };

} // namespace mfc_internal

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
