#pragma once
// Modal dialogs from in-memory dialog templates for code that links no window framework (the
// recording engine). The framework installs a host that shows them and gives the dialog
// procedure access to its controls; without a host a dialog cannot be shown and
// RunTemplateDialog answers -1. Tests install hosts of their own.
#include "platform/win/wintypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The dialog procedure: the shape of the framework's DLGPROC.
typedef INT_PTR (*TEMPLATEDLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform
{

// Builds an in-memory dialog template: a DLGTEMPLATE followed by its DLGITEMTEMPLATEs, in 16-bit
// words, texts in UTF-16, each item on a 32-bit boundary; no menu, the standard dialog class,
// no creation data. Texts are UTF-8; a byte that does not start a valid sequence counts as
// Latin-1.
class DialogTemplateBuilder
{
public:
    // The dialog, its position and size in dialog units; with a font face the template names
    // its font (DS_SETFONT is added to the style).
    DialogTemplateBuilder(const std::string& caption, DWORD style, short x, short y, short cx, short cy,
        const char* fontFace = nullptr, WORD pointSize = 8);
    // A visible child control of a predefined class (0x80 button, 0x81 edit, 0x82 static...).
    void Add(
        WORD classAtom, const std::string& text, WORD id, DWORD style, short x, short y, short cx, short cy);
    const std::vector<uint16_t>& words() const { return words_; }
    // The template, valid until the next Add.
    const void* data() const { return words_.data(); }

private:
    void word(uint16_t w) { words_.push_back(w); }
    void dword(DWORD d);
    void text(const std::string& utf8);
    std::vector<uint16_t> words_;
    size_t countAt_ = 0;
};

struct TemplateDialogHost {
    // Shows the dialog of `tmpl` (a standard DLGTEMPLATE with its items) modally, calling
    // `proc` with WM_INITDIALOG (lParam `param`) and WM_COMMAND; the value the procedure
    // ended the dialog with, -1 when it cannot be shown. Called on any thread: the host shows
    // the dialog on its GUI thread while the caller waits.
    std::function<INT_PTR(
        HINSTANCE instance, const void* tmpl, HWND owner, TEMPLATEDLGPROC proc, LPARAM param)>
        run;
    // For the dialog procedure:
    std::function<BOOL(HWND dialog, INT_PTR result)> end;
    std::function<std::string(HWND dialog, int id)> itemText;
    std::function<BOOL(HWND dialog, int id, const char* text)> setItemText;
    std::function<void(HWND dialog, int id)> focusItem;
};

// Installs the host for every thread (an empty one removes it); returns the previous one.
TemplateDialogHost SetTemplateDialogHost(TemplateDialogHost host);
// True when a host that can show dialogs is installed.
bool HasTemplateDialogHost();

// Through the installed host; -1, FALSE or an empty text without one.
INT_PTR RunTemplateDialog(
    HINSTANCE instance, const void* tmpl, HWND owner, TEMPLATEDLGPROC proc, LPARAM param);
BOOL EndTemplateDialog(HWND dialog, INT_PTR result);
std::string TemplateDialogItemText(HWND dialog, int id);
BOOL SetTemplateDialogItemText(HWND dialog, int id, const char* text);
void FocusTemplateDialogItem(HWND dialog, int id);

} // namespace platform
