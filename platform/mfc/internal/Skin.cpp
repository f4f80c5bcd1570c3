// The skin kit's hooks: dialog creation, popup menus, widgets of windows.
#include "platform/mfc/internal/Skin_p.h"
#include "platform/mfc/internal/Window_p.h"

namespace mfc_internal
{

namespace
{
void (*g_dialogCreated)(HWND) = nullptr;
QString g_popupSheet;
} // namespace

void setDialogCreatedHook(void (*hook)(HWND dialog))
{
    g_dialogCreated = hook;
}

void notifyDialogCreated(HWND dialog)
{
    if (g_dialogCreated)
        g_dialogCreated(dialog);
}

void setPopupMenuStyleSheet(const QString& sheet)
{
    g_popupSheet = sheet;
}

const QString& popupMenuStyleSheet()
{
    return g_popupSheet;
}

QWidget* widgetOfWindow(HWND hwnd)
{
    Window* w = find(hwnd);
    return w ? w->widget.data() : nullptr;
}

} // namespace mfc_internal
