// Files dropped on windows: WM_DROPFILES and the drop handles it carries, which are DROPFILES
// blocks in global memory like the clipboard's CF_HDROP lists.
#include "platform/mfc/internal/Clipboard_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/mfc/internal/Shell_p.h"
#include "platform/mfc/internal/Window_p.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/DropFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cstring>

using namespace mfc_internal;

// Turns Qt file drags into WM_DROPFILES messages and answers the queries a handler makes about the
// drop handle. A window opts in first, which also switches on drops for its widget. A drop's local
// paths and position are then packed into one global memory block, and its handle travels as
// wParam. The query functions parse that block afresh on each call, so the handle works until
// DragFinish frees it.
void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    w->acceptFiles = accept;
    if (accept)
        w->exStyle |= WS_EX_ACCEPTFILES;
    else
        w->exStyle &= ~WS_EX_ACCEPTFILES;
    if (w->widget)
        w->widget->setAcceptDrops(accept);
}

HDROP mfc_testing::makeDrop(const std::vector<std::string>& files, POINT point)
{
    return static_cast<HDROP>(platform::MakeDropFiles(files, point));
}

bool mfc_internal::handleFileDrop(Window* w, QEvent* e)
{
    const QMimeData* mime = nullptr;
    if (e->type() == QEvent::Drop)
        mime = static_cast<QDropEvent*>(e)->mimeData();
    else
        mime = static_cast<QDragMoveEvent*>(e)->mimeData();
    bool files = mime && mime->hasUrls();
    if (files) {
        bool anyLocal = false;
        // One local file is enough to take the drag; a drag of web links alone is refused.
        for (const QUrl& u : mime->urls())
            anyLocal = anyLocal || u.isLocalFile();
        files = anyLocal;
    }
    if (e->type() != QEvent::Drop) {
        if (files)
            static_cast<QDragMoveEvent*>(e)->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    auto* de = static_cast<QDropEvent*>(e);
    if (!files) {
        e->ignore();
        return true;
    }
    const std::vector<std::string> paths = localFiles(*mime);
    QPoint p = de->position().toPoint();
    de->acceptProposedAction();
    // A single path that is not valid UTF-8 turns the wide form off for the whole list.
    const bool wide = std::all_of(paths.begin(), paths.end(), validUtf8);
    HDROP drop = static_cast<HDROP>(platform::MakeDropFiles(paths, POINT { p.x(), p.y() }, wide));
    // The receiver ends the handle with DragFinish. The window is not touched after this call.
    dispatch(w->hwnd, WM_DROPFILES, (WPARAM)drop, 0);
    return true;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buf, UINT max)
{
    platform::DropFileList list;
    if (!platform::ReadDropFiles(drop, list))
        return 0;
    if (index == 0xFFFFFFFF)
        return UINT(list.names.size());
    if (index >= list.names.size())
        return 0;
    const std::string& f = list.names[index];
    if (!buf || max == 0)
        return UINT(f.size());
    // Room is kept for the NUL: "notes.txt" with max 5 copies "note" and returns 4.
    size_t n = std::min(f.size(), size_t(max) - 1);
    std::memcpy(buf, f.data(), n);
    buf[n] = '\0';
    return UINT(n);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT p)
{
    platform::DropFileList list;
    if (!p || !platform::ReadDropFiles(drop, list))
        return FALSE;
    *p = list.point;
    // The point is filled in even when FALSE reports a drop outside the client area.
    return !list.nonClient;
}

void DragFinish(HDROP drop)
{
    GlobalFree(drop);
}
