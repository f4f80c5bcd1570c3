#pragma once
// Dialog templates built in memory (the DLGTEMPLATE layout: 16-bit words, UTF-16 texts,
// items aligned to 32 bits), for dialogs that are not in the resource script.
#include "platform/mfc/afx.h"

#include <string>
#include <vector>

class CDialogTemplate
{
public:
    CDialogTemplate(const char* caption, DWORD style, short cx, short cy, const char* font = "MS Shell Dlg",
        WORD pointSize = 8);

    // Predefined classes: 0x80 button, 0x81 edit, 0x82 static.
    void Add(WORD classAtom, const char* text, WORD id, DWORD style, short x, short y, short cx, short cy);
    LPCDLGTEMPLATE Get();

private:
    void word(WORD w) { words_.push_back(w); }
    void dword(DWORD d)
    {
        word((WORD)(d & 0xFFFF));
        word((WORD)(d >> 16));
    }
    void text(const char* utf8);
    void align()
    {
        if (words_.size() % 2)
            word(0);
    }
    std::vector<WORD> words_;
    size_t countAt_ = 0;
};
