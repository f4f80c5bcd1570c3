/*
 * Builds a dialog template word by word in one growing vector. The constructor writes the header
 * and leaves the item count at zero; each Add then appends one control and raises that count in
 * place. Get hands out the vector's own memory, so fetch the pointer after the last Add, since
 * growth may move it.
 */
#include "videocd/DialogTemplate.h"

CDialogTemplate::CDialogTemplate(
    const char* caption, DWORD style, short cx, short cy, const char* font, WORD pointSize)
{
    dword(style | DS_SETFONT);
    dword(0);
    countAt_ = words_.size();
    word(0);
    for (short v : { (short)0, (short)0, cx, cy })
        word((WORD)v);
    word(0); // no menu
    word(0); // the dialog class
    text(caption);
    word(pointSize);
    text(font);
}

void CDialogTemplate::text(const char* s)
{
    // UTF-8 to UTF-16 (the texts here are ASCII and Latin).
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s ? s : "");
    while (*p) {
        unsigned c = *p++;
        if (c >= 0xC0 && (*p & 0xC0) == 0x80) {
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            // The mask keeps the lead byte's payload: 0xC3 leaves 3, and with 0xA9 that becomes
            // 0xE9.
            c &= 0x3F >> extra;
            for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i)
                c = (c << 6) | (*p++ & 0x3F);
        }
        if (c > 0xFFFF) {
            // U+1F600 becomes the surrogate pair 0xD83D, 0xDE00.
            c -= 0x10000;
            word((WORD)(0xD800 + (c >> 10)));
            word((WORD)(0xDC00 + (c & 0x3FF)));
        } else {
            word((WORD)c);
        }
    }
    word(0);
}

void CDialogTemplate::Add(
    WORD classAtom, const char* caption, WORD id, DWORD style, short x, short y, short cx, short cy)
{
    align();
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    for (short v : { x, y, cx, cy })
        word((WORD)v);
    word(id);
    word(0xFFFF);
    word(classAtom);
    text(caption);
    word(0); // no creation data
    words_[countAt_] = (WORD)(words_[countAt_] + 1);
}

LPCDLGTEMPLATE CDialogTemplate::Get()
{
    return reinterpret_cast<LPCDLGTEMPLATE>(words_.data());
}
