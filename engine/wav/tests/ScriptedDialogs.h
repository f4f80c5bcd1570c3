/*
 * Runs template dialogs without windows, so that a test can answer them and then look at what they
 * showed. While a ScriptedDialogs object lives, it is the installed host: run() decodes the
 * template, seeds the field texts from it, sends WM_INITDIALOG and then one WM_COMMAND per step
 * until the dialog procedure ends the dialog. The procedure reaches the fields through callbacks
 * that share the object's text map. The steps form one queue for all dialogs in turn. The
 * destructor puts the previous host back, so nested objects must go in reverse order.
 */
#pragma once
// A template-dialog host without windows for the engine's dialogs: every dialog is decoded
// from its template and answered by a script of steps (texts typed into fields, then a button
// pressed), as a user would.
#include "platform/win/Messages.h"
#include "platform/win/TemplateDialog.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wav_test
{

// One control of a decoded template.
struct Item {
    int id = 0;
    uint16_t atom = 0;
    uint32_t style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string text;
};

struct Dialog {
    uint32_t style = 0;
    short cx = 0, cy = 0;
    std::string caption;
    std::vector<Item> items;
    int focused = 0; // the field focused at start
    // Returns the first item with this id, or null. The pointer goes into items and is lost when
    // that vector changes.
    const Item* item(int id) const
    {
        for (const Item& i : items)
            if (i.id == id)
                return &i;
        return nullptr;
    }
};

// ASCII texts only (all the dialogs' own texts are).
inline std::string takeText(const uint16_t*& p)
{
    std::string s;
    while (*p)
        s += char(*p++);
    ++p;
    return s;
}

// Reads the plain DLGTEMPLATE layout in 16-bit words. It expects one word each for menu and class,
// no font data after the caption, and for each item a class given as 0xFFFF plus an atom and a
// single word of creation data. Other templates would throw the reading out of step.
inline Dialog decodeTemplate(const void* tmpl)
{
    const auto* base = static_cast<const uint16_t*>(tmpl);
    const uint16_t* p = base;
    auto dword = [&p] {
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 16;
        p += 2;
        return v;
    };
    Dialog d;
    d.style = dword();
    dword();
    const int count = *p++;
    p += 2; // x, y
    d.cx = short(*p++);
    d.cy = short(*p++);
    p += 2; // menu, class
    d.caption = takeText(p);
    for (int i = 0; i < count; ++i) {
        // Items start on 4-byte boundaries, counted from the template's start. The header before
        // the caption takes 11 words: the caption "Hi" with its zero ends at word 14, which needs
        // no padding, while "Hey" ends at 15 and one word is skipped.
        if ((p - base) % 2)
            ++p;
        Item it;
        it.style = dword();
        dword();
        it.x = short(*p++);
        it.y = short(*p++);
        it.cx = short(*p++);
        it.cy = short(*p++);
        // The cast keeps the sign, so a static control's 0xFFFF becomes -1 and can be looked up as
        // item(-1).
        it.id = short(*p++);
        ++p; // 0xFFFF
        it.atom = *p++;
        it.text = takeText(p);
        ++p; // creation data
        d.items.push_back(it);
    }
    return d;
}

// Fields not named in texts keep what they held, so a refused entry stays until a later step
// overwrites it. Button 1 is IDOK, 2 is IDCANCEL.
struct Step {
    std::map<int, std::string> texts;
    int button = 1;
};

class ScriptedDialogs
{
public:
    explicit ScriptedDialogs(std::vector<Step> steps)
        : steps_(std::move(steps))
    {
        platform::TemplateDialogHost host;
        // The callbacks hold this, so the object must stay at its address for as long as it is the
        // host.
        host.run = [this](HINSTANCE, const void* tmpl, HWND, TEMPLATEDLGPROC proc, LPARAM param) {
            return run(tmpl, proc, param);
        };
        host.end = [this](HWND, INT_PTR result) {
            ended_ = true;
            result_ = result;
            return TRUE;
        };
        host.itemText = [this](HWND, int id) { return texts_[id]; };
        host.setItemText = [this](HWND, int id, const char* text) {
            texts_[id] = text;
            return TRUE;
        };
        host.focusItem = [this](HWND, int id) { shown.back().focused = id; };
        previous_ = platform::SetTemplateDialogHost(host);
    }
    ~ScriptedDialogs() { platform::SetTemplateDialogHost(previous_); }

    // One entry per dialog in order of opening. The item texts are those of the template; texts
    // typed or set later are not copied back.
    std::vector<Dialog> shown;

private:
    INT_PTR run(const void* tmpl, TEMPLATEDLGPROC proc, LPARAM param)
    {
        shown.push_back(decodeTemplate(tmpl));
        texts_.clear();
        // Where items share an id, the last text wins here, while Dialog::item() finds the first.
        for (const Item& i : shown.back().items)
            texts_[i.id] = i.text;
        ended_ = false;
        HWND dialog = reinterpret_cast<HWND>(uintptr_t(0x5000 + shown.size()));
        proc(dialog, WM_INITDIALOG, 0, param);
        while (!ended_ && next_ < steps_.size()) {
            const Step& s = steps_[next_++];
            for (const auto& [id, text] : s.texts)
                texts_[id] = text;
            proc(dialog, WM_COMMAND, WPARAM(s.button), 0);
        }
        // A short script cannot hang a test: -1 comes back only if Cancel, too, leaves the dialog
        // open.
        if (!ended_)
            proc(dialog, WM_COMMAND, 2, 0); // out of script: Cancel
        return ended_ ? result_ : -1;
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    std::map<int, std::string> texts_;
    bool ended_ = false;
    INT_PTR result_ = 0;
    platform::TemplateDialogHost previous_;
};

} // namespace wav_test
