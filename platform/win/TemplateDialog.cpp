/*
 * Builds dialog templates as a run of 16-bit words and passes dialog calls on to an installed
 * host. The host is one set of functions shared by all threads behind a mutex. Calls work on a
 * copy of it, so a host replaced meanwhile stays usable to those already running, and a missing
 * function gives a fallback result.
 */
#include "platform/win/TemplateDialog.h"
#include "platform/win/Utf16.h"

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
    // The lock covers just the copying. run lasts as long as the dialog, and the dialog procedure
    // calls back into these functions, which would block if the mutex were still held.
    std::lock_guard<std::mutex> lock(installed().mutex);
    return installed().host;
}

} // namespace

namespace platform
{

namespace
{
constexpr DWORD kDsSetFont = 0x40, kWsChild = 0x40000000, kWsVisible = 0x10000000;
} // namespace

DialogTemplateBuilder::DialogTemplateBuilder(const std::string& caption, DWORD style, short x, short y,
    short cx, short cy, const char* fontFace, WORD pointSize)
{
    dword(fontFace ? style | kDsSetFont : style);
    dword(0); // extended style
    // Index 4, after two DWORDs; Add raises this word once per item.
    countAt_ = words_.size();
    word(0);
    for (short v : { x, y, cx, cy })
        word(uint16_t(v));
    word(0); // no menu
    word(0); // the standard dialog class
    text(caption);
    if (fontFace) {
        word(pointSize);
        text(fontFace);
    }
}

void DialogTemplateBuilder::Add(
    WORD classAtom, const std::string& caption, WORD id, DWORD style, short x, short y, short cx, short cy)
{
    // A caption "Hey" without a font makes 15 words, so one zero is added; "Hi" makes 14 and needs
    // none.
    if (words_.size() % 2)
        word(0); // each item starts on a DWORD
    dword(style | kWsChild | kWsVisible);
    dword(0); // extended style
    for (short v : { x, y, cx, cy })
        word(uint16_t(v));
    word(id);
    // Says that the next word is a predefined class number, not the start of a class name.
    word(0xFFFF);
    word(classAtom);
    text(caption);
    word(0); // no creation data
    ++words_[countAt_];
}

void DialogTemplateBuilder::dword(DWORD d)
{
    word(uint16_t(d & 0xFFFF)); // little-endian words, as the template is laid out
    word(uint16_t(d >> 16));
}

void DialogTemplateBuilder::text(const std::string& utf8)
{
    for (char16_t c : Utf8ToUtf16(utf8))
        word(uint16_t(c));
    word(0);
}

TemplateDialogHost SetTemplateDialogHost(TemplateDialogHost host)
{
    std::lock_guard<std::mutex> lock(installed().mutex);
    // The swap leaves the previous host in the parameter, ready to return.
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
