#include "platform/win/TemplateDialog.h"

#include <mutex>

namespace
{

struct Installed {
    std::mutex mutex;
    platform::TemplateDialogHost host;
};

Installed& installed()
{
    static auto* i = new Installed;
    return *i;
}

platform::TemplateDialogHost current()
{
    std::lock_guard<std::mutex> lock(installed().mutex);
    return installed().host;
}

} // namespace

namespace platform
{

TemplateDialogHost SetTemplateDialogHost(TemplateDialogHost host)
{
    std::lock_guard<std::mutex> lock(installed().mutex);
    std::swap(installed().host, host);
    return host;
}

bool HasTemplateDialogHost()
{
    return bool(current().run);
}

INT_PTR RunTemplateDialog(
    HINSTANCE instance, const void* tmpl, HWND owner, TEMPLATEDLGPROC proc, LPARAM param)
{
    TemplateDialogHost host = current();
    if (!host.run || !tmpl || !proc)
        return -1;
    return host.run(instance, tmpl, owner, proc, param);
}

BOOL EndTemplateDialog(HWND dialog, INT_PTR result)
{
    TemplateDialogHost host = current();
    return host.end ? host.end(dialog, result) : FALSE;
}

std::string TemplateDialogItemText(HWND dialog, int id)
{
    TemplateDialogHost host = current();
    return host.itemText ? host.itemText(dialog, id) : std::string();
}

BOOL SetTemplateDialogItemText(HWND dialog, int id, const char* text)
{
    TemplateDialogHost host = current();
    return host.setItemText ? host.setItemText(dialog, id, text ? text : "") : FALSE;
}

void FocusTemplateDialogItem(HWND dialog, int id)
{
    TemplateDialogHost host = current();
    if (host.focusItem)
        host.focusItem(dialog, id);
}

} // namespace platform
