// Column headers ("SysHeader32") of report list views: a window without a widget of its own
// over the list's header (a child of the list, which answers for its columns).
#include "platform/mfc/controls/Header.h"
#include "platform/mfc/internal/Controls_p.h"

#include <QHeaderView>
#include <QTreeWidget>

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

namespace mfc_internal
{

namespace
{

QHeaderView* listHeader(HWND hwnd)
{
    Window* list = find(::GetParent(hwnd));
    auto* t = list ? qobject_cast<QTreeWidget*>(list->widget.data()) : nullptr;
    return t ? t->header() : nullptr;
}

LRESULT headerProc(Window* w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QHeaderView* h = listHeader(hwnd);
    switch (msg) {
    case HDM_GETITEMCOUNT:
        return h ? h->count() : -1;
    case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        int i = (int)wParam;
        if (!h || !r || i < 0 || i >= h->count())
            return FALSE;
        // In the list's client coordinates, as the header sits at its top.
        QPoint at = h->mapTo(h->window(), QPoint(h->sectionViewportPosition(i), 0));
        QWidget* list = h->parentWidget();
        QPoint origin = list ? list->mapTo(list->window(), QPoint(0, 0)) : QPoint();
        at -= origin;
        *r = RECT { at.x(), at.y(), at.x() + h->sectionSize(i), at.y() + h->height() };
        return TRUE;
    }
    default:
        return nativeDefault(w, hwnd, msg, wParam, lParam);
    }
}

QWidget* makeHeader(Window* w)
{
    auto* p = new PlainWidget(w);
    p->hide();
    return p;
}

void applyHeaderStyle(Window* w)
{
    w->widget->hide();
}

const char* const headerNames[] = { "sysheader32", nullptr };

} // namespace

const ControlClass headerClass { Kind::Header, headerNames, recordProc<headerProc>, 0, makeHeader,
    applyHeaderStyle, newTemporary<CHeaderCtrl>, nullptr, nullptr };

} // namespace mfc_internal
