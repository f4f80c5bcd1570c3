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

namespace
{
constexpr DWORD kDsSetFont = 0x40, kWsChild = 0x40000000, kWsVisible = 0x10000000;
} // namespace

DialogTemplateBuilder::DialogTemplateBuilder(const std::string& caption, DWORD style, short x, short y,
    short cx, short cy, const char* fontFace, WORD pointSize)
{
    dword(fontFace ? style | kDsSetFont : style);
    dword(0); // extended style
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
    if (words_.size() % 2)
        word(0); // each item starts on a DWORD
    dword(style | kWsChild | kWsVisible);
    dword(0); // extended style
    for (short v : { x, y, cx, cy })
        word(uint16_t(v));
    word(id);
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
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        const uint32_t c = s[i];
        const size_t extra = (c >= 0xC2 && c <= 0xDF) ? 1
            : (c >= 0xE0 && c <= 0xEF)                ? 2
            : (c >= 0xF0 && c <= 0xF4)                ? 3
                                                      : 0;
        uint32_t code = c;
        size_t used = 1;
        if (extra > 0 && i + extra < n) {
            uint32_t v = c & (0x3Fu >> extra);
            bool ok = true;
            for (size_t k = 1; k <= extra && ok; ++k) {
                ok = (s[i + k] & 0xC0) == 0x80;
                v = v << 6 | (s[i + k] & 0x3F);
            }
            if (ok) {
                code = v;
                used = extra + 1;
            }
        }
        i += used;
        if (code >= 0x10000) {
            code -= 0x10000;
            word(uint16_t(0xD800 + (code >> 10)));
            word(uint16_t(0xDC00 + (code & 0x3FF)));
        } else {
            word(uint16_t(code));
        }
    }
    word(0);
}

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
