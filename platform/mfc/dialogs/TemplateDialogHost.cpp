// The window layer as the host of platform/win's template dialogs.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/win/TemplateDialog.h"

#include <vector>

namespace mfc_internal
{

// Connects the template dialog code in platform/win to this window layer by filling a table of
// callbacks for running and ending a dialog and for reading, writing and focusing its items.
void installTemplateDialogHost()
{
    platform::TemplateDialogHost host;
    host.run = [](HINSTANCE instance, const void* tmpl, HWND owner, TEMPLATEDLGPROC proc, LPARAM param) {
        // DialogBoxIndirectParam shows another thread's dialog on the GUI thread.
        return DialogBoxIndirectParam(
            instance, static_cast<LPCDLGTEMPLATE>(tmpl), owner, reinterpret_cast<DLGPROC>(proc), param);
    };
    host.end = [](HWND dialog, INT_PTR result) { return EndDialog(dialog, result); };
    host.itemText = [](HWND dialog, int id) {
        HWND item = GetDlgItem(dialog, id);
        if (!item)
            return std::string();
        // One more than the length, for the terminating null: a text of 5 characters needs 6.
        std::vector<char> text(size_t(GetWindowTextLength(item)) + 1, '\0');
        GetWindowText(item, text.data(), int(text.size()));
        return std::string(text.data());
    };
    host.setItemText = [](HWND dialog, int id, const char* text) { return SetDlgItemText(dialog, id, text); };
    host.focusItem = [](HWND dialog, int id) {
        if (HWND item = GetDlgItem(dialog, id))
            SetFocus(item);
    };
    // The setter hands back the host it replaced, so a host that was already there, known by its
    // run callback, is put back and wins over this one.
    platform::TemplateDialogHost previous = platform::SetTemplateDialogHost(host);
    if (previous.run)
        platform::SetTemplateDialogHost(previous);
}

} // namespace mfc_internal
