// Dialog templates: dialog resources of the resource tables and in-memory DLGTEMPLATE and
// DLGTEMPLATEEX records (UTF-16 texts) read into one description.
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Resources_p.h"

#include <QString>
#include <cstring>

namespace mfc_internal
{

namespace
{

// Builds one DialogDesc from either of two sources. Named dialogs go through resolveTemplate,
// which looks up a resource record and copies it field by field, turning null texts into empty
// ones. Templates in memory go through fromTemplate, which walks the raw bytes with a Reader. The
// Reader's cursor only advances as fields are consumed, so the reads must stay in the exact order
// of the binary layout, and a skipped or swapped read shifts everything after it.
DialogDesc fromResource(const mfc_res::Dialog* d)
{
    DialogDesc o;
    o.style = d->style;
    o.exStyle = d->exStyle;
    o.x = d->x;
    o.y = d->y;
    o.cx = d->cx;
    o.cy = d->cy;
    o.caption = d->caption ? d->caption : "";
    o.hasFont = d->pointSize != 0 && (d->style & DS_SETFONT);
    o.face = d->fontFace ? d->fontFace : "";
    o.pointSize = d->pointSize;
    o.weight = d->fontWeight;
    o.italic = d->fontItalic;
    o.className = d->windowClass ? d->windowClass : "";
    o.menu = d->menu;
    o.resourceId = d->name.name ? 0 : d->name.id;
    for (int i = 0; i < d->controlCount; ++i) {
        const mfc_res::DialogControl& c = d->controls[i];
        ItemDesc it;
        it.className = c.className;
        it.text = c.text ? c.text : "";
        it.textId = c.textId;
        // A null text means the title is given by textId; an empty string still counts as text.
        it.textIsId = c.text == nullptr;
        it.id = c.id;
        it.style = c.style;
        it.exStyle = c.exStyle;
        it.x = c.x;
        it.y = c.y;
        it.cx = c.cx;
        it.cy = c.cy;
        o.items.push_back(it);
    }
    return o;
}

// In-memory templates: DLGTEMPLATE or DLGTEMPLATEEX with UTF-16 strings.
struct Reader {
    const BYTE* base;
    const BYTE* p;
    WORD word()
    {
        WORD v;
        // Copied bytewise because p may not be suitably aligned for a direct load.
        memcpy(&v, p, 2);
        p += 2;
        return v;
    }
    DWORD dword()
    {
        DWORD v;
        memcpy(&v, p, 4);
        p += 4;
        return v;
    }
    std::string string()
    {
        std::u16string s;
        for (WORD c; (c = word()) != 0;)
            s += (char16_t)c;
        return QString::fromUtf16(s.data(), (qsizetype)s.size()).toUtf8().toStdString();
    }
    // sz_Or_Ord: 0 none, 0xFFFF + ordinal, or a string.
    bool stringOrOrd(std::string& s, UINT& ord)
    {
        // Peeks without advancing: an ordinary string must still have its first character when
        // string() reads it.
        WORD first;
        memcpy(&first, p, 2);
        if (first == 0) {
            p += 2;
            return false;
        }
        if (first == 0xFFFF) {
            p += 2;
            ord = word();
            return true;
        }
        s = string();
        return false;
    }
    void alignDword()
    {
        // Rounds the offset from the template's start, not the address: offset 30 becomes 32, and
        // 32 stays 32.
        size_t off = (size_t)(p - base);
        p = base + ((off + 3) & ~(size_t)3);
    }
};

} // namespace

DialogDesc fromTemplate(LPCDLGTEMPLATE t)
{
    DialogDesc o;
    Reader r { reinterpret_cast<const BYTE*>(t), reinterpret_cast<const BYTE*>(t) };
    WORD ver, sig;
    memcpy(&ver, r.p, 2);
    memcpy(&sig, r.p + 2, 2);
    // Both words are peeked, so a plain template is still read from its first byte, where its
    // style stands.
    bool ex = ver == 1 && sig == 0xFFFF;
    int count;
    if (ex) {
        r.p += 4;
        r.dword(); // help id
        o.exStyle = r.dword();
        o.style = r.dword();
    } else {
        o.style = r.dword();
        o.exStyle = r.dword();
    }
    count = r.word();
    // Coordinates are signed 16-bit values; without the cast, 0xFFFF would become 65535 instead of
    // -1.
    o.x = (short)r.word();
    o.y = (short)r.word();
    o.cx = (short)r.word();
    o.cy = (short)r.word();
    UINT ord = 0;
    std::string menu;
    if (r.stringOrOrd(menu, ord))
        o.menu.id = ord;
    std::string cls;
    UINT clsOrd = 0;
    r.stringOrOrd(cls, clsOrd);
    o.className = cls;
    o.caption = r.string();
    // The font fields are present only with this style bit; reading them without it would eat into
    // the first control.
    if (o.style & DS_SETFONT) {
        o.hasFont = true;
        o.pointSize = r.word();
        if (ex) {
            o.weight = r.word();
            // The low byte is the italic flag, the high byte the character set.
            o.italic = (r.word() & 0xFF) != 0;
        }
        o.face = r.string();
    }
    static const char* const atoms[] = { "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" };
    for (int i = 0; i < count; ++i) {
        r.alignDword();
        ItemDesc it;
        if (ex) {
            r.dword(); // help id
            it.exStyle = r.dword();
            it.style = r.dword();
        } else {
            it.style = r.dword();
            it.exStyle = r.dword();
        }
        it.x = (short)r.word();
        it.y = (short)r.word();
        it.cx = (short)r.word();
        it.cy = (short)r.word();
        // The id is 32 bits wide in the extended layout and 16 in the plain one, where 0xFFFF
        // widens to -1, the usual id of static controls.
        it.id = ex ? (int)r.dword() : (int)(short)r.word();
        std::string c;
        UINT atom = 0;
        // Predefined classes come as ordinals: 0x81 picks atoms[1], "Edit".
        if (r.stringOrOrd(c, atom))
            c = atom >= 0x80 && atom <= 0x85 ? atoms[atom - 0x80] : "Static";
        it.className = c;
        UINT textOrd = 0;
        if (r.stringOrOrd(it.text, textOrd)) {
            it.textId = textOrd;
            it.textIsId = true;
        }
        // Creation data is skipped by its byte count; the next pass realigns the cursor.
        WORD extra = r.word();
        r.p += extra;
        o.items.push_back(it);
    }
    return o;
}

bool resolveTemplate(LPCSTR name, DialogDesc& out)
{
    // On an unknown name, out is left untouched.
    const mfc_res::Dialog* d = mfc_res::findDialog(resName(name));
    if (!d)
        return false;
    out = fromResource(d);
    return true;
}

} // namespace mfc_internal
