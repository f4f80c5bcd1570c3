/*
 * Builds dialog templates in memory, runs two modal dialogs from them and checks what the user
 * typed. Each entry function keeps a small context on its stack with the bounds and a pointer to
 * the result, and passes it through the init message. The dialog procedure files that context
 * under the window handle, looks it up again for each command, and takes it out before ending the
 * dialog. The result is written only after the entry has passed its check; a bad entry brings a
 * warning and leaves the dialog open.
 */
#include "engine/wav/EngineDialogs.h"

#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/TemplateDialog.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace engine_dialogs
{

namespace
{

constexpr uint32_t kDialogStyle
    = kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame | kDsFixedSys | kDs3dLook;
constexpr const char* kValidationCaption = "Validation Error";

void put16(std::vector<uint16_t>& out, uint16_t v)
{
    out.push_back(v);
}

void put32(std::vector<uint16_t>& out, uint32_t v)
{
    out.push_back(uint16_t(v & 0xFFFF)); // little-endian words, as the template is laid out
    out.push_back(uint16_t(v >> 16));
}

// UTF-8 to UTF-16 with its terminating zero; a byte that does not start a valid sequence is
// taken as Latin-1.
void putText(std::vector<uint16_t>& out, const std::string& text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const uint32_t c = s[i];
        // C0, C1 and anything above F4 can never start valid UTF-8, so they get no extra bytes and
        // fall through to Latin-1.
        const size_t extra = (c >= 0xC2 && c <= 0xDF) ? 1
            : (c >= 0xE0 && c <= 0xEF)                ? 2
            : (c >= 0xF0 && c <= 0xF4)                ? 3
                                                      : 0;
        uint32_t code = c;
        size_t used = 1;
        // A sequence cut off by the end of the text fails this test, so no byte past the end is
        // read.
        if (extra > 0 && i + extra < n) {
            // The mask leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3
            // extra bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
            uint32_t v = c & (0x3Fu >> extra);
            bool ok = true;
            for (size_t k = 1; k <= extra && ok; ++k) {
                ok = (s[i + k] & 0xC0) == 0x80;
                v = v << 6 | (s[i + k] & 0x3F);
            }
            // If a following byte is wrong, only the lead byte is used up and the next round looks
            // at that byte afresh.
            if (ok) {
                code = v;
                used = extra + 1;
            }
        }
        i += used;
        // Codes beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            put16(out, uint16_t(0xD800 + (code >> 10)));
            put16(out, uint16_t(0xDC00 + (code & 0x3FF)));
        } else {
            put16(out, uint16_t(code));
        }
    }
    put16(out, 0);
}

WORD loWord(WPARAM w)
{
    // For WM_COMMAND the low word holds the control's id; the high word is a notification code
    // that the procedures ignore.
    return WORD(w & 0xFFFF);
}

// What a dialog procedure knows about its dialog, from WM_INITDIALOG on.
struct TrackChoice {
    int audioTracks = 0;
    // Points at a variable of the caller and is written only when OK is accepted.
    int* result = nullptr;
};

struct Input {
    bool numberMode = true;
    // A negative bound means that there is none, so the defaults accept anything.
    int minimum = -1;
    int maximum = -1;
    // An int* in number mode and a std::string* otherwise. Nothing checks this, so the caller's
    // variable must match numberMode.
    void* result = nullptr;
};

// Maps window handles to contexts it does not own. The lock protects the map only, not the context
// behind a pointer. An entry must be gone before the entry function returns, because the context
// lives on that function's stack.
template <typename Context> class Contexts
{
public:
    void add(HWND dialog, Context* context)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Assigning replaces an older entry, which matters because the system can use a window
        // handle again.
        map_[dialog] = context;
    }
    Context* find(HWND dialog)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = map_.find(dialog);
        return it == map_.end() ? nullptr : it->second;
    }
    void remove(HWND dialog)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        map_.erase(dialog);
    }

private:
    std::mutex mutex_;
    std::map<HWND, Context*> map_;
};

Contexts<TrackChoice>& trackChoices()
{
    // Created on first use and never deleted, so the map stays usable while the program shuts
    // down.
    static auto* c = new Contexts<TrackChoice>;
    return *c;
}

Contexts<Input>& inputs()
{
    static auto* c = new Contexts<Input>;
    return *c;
}

void warn(HWND dialog, const std::string& text)
{
    MessageBox(dialog, text.c_str(), kValidationCaption, MB_OK | MB_ICONWARNING);
}

// The value of a field of digits; values too large for an int are kept above any bound.
bool parseNumber(const std::string& text, long long* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll stops at the first character that is not a digit, so "12abc" gives 12. Using 64 bits
    // keeps 5000000000 as it is instead of wrapping to a small int that might pass the bounds, and
    // still larger numbers stick at the maximum.
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        return false;
    *value = v;
    return true;
}

// Patterns with a single %d leave b unused, which printf permits. Anything beyond 159 characters
// is cut off.
std::string format(const char* pattern, int a, int b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

INT_PTR trackChoiceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        trackChoices().add(dialog, reinterpret_cast<TrackChoice*>(lParam));
        platform::FocusTemplateDialogItem(dialog, kTrackNumberId);
        return FALSE; // the focus is set
    }
    if (message != WM_COMMAND)
        return FALSE;
    TrackChoice* choice = trackChoices().find(dialog);
    // Controls can send commands while the dialog is still being created, before a context has
    // been filed.
    if (!choice)
        return FALSE;
    switch (loWord(wParam)) {
    case kIdOk: {
        long long value = 0;
        // 0 is valid and stands for all tracks. The bounds are checked on the 64-bit value, so the
        // cast to int afterwards cannot lose anything.
        if (!parseNumber(platform::TemplateDialogItemText(dialog, kTrackNumberId), &value) || value < 0
            || value > choice->audioTracks) {
            warn(dialog, format("Be sure your entered value is smaller/equal to %d.", choice->audioTracks));
            return TRUE;
        }
        *choice->result = int(value);
        // Taken out before the dialog ends, so that a late message finds no context instead of one
        // that is about to vanish.
        trackChoices().remove(dialog);
        platform::EndTemplateDialog(dialog, kIdOk);
        return TRUE;
    }
    case kIdCancel:
        // The result is left untouched, so the caller's starting value stands.
        trackChoices().remove(dialog);
        platform::EndTemplateDialog(dialog, kIdCancel);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR inputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        inputs().add(dialog, reinterpret_cast<Input*>(lParam));
        platform::FocusTemplateDialogItem(dialog, kInputId);
        return FALSE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    Input* input = inputs().find(dialog);
    if (!input)
        return FALSE;
    switch (loWord(wParam)) {
    case kIdOk: {
        const std::string text = platform::TemplateDialogItemText(dialog, kInputId);
        // The check and the warning get the same three values, so the text names exactly the
        // bounds that were applied.
        if (!inputAccepted(text, input->numberMode, input->minimum, input->maximum)) {
            warn(dialog, inputBoundsWarning(input->numberMode, input->minimum, input->maximum));
            return TRUE;
        }
        // atoi reads the same leading digits that inputAccepted judged. Without bounds any text
        // passes, and an empty field then gives 0.
        if (input->numberMode)
            *static_cast<int*>(input->result) = std::atoi(text.c_str());
        else
            *static_cast<std::string*>(input->result) = text;
        inputs().remove(dialog);
        platform::EndTemplateDialog(dialog, kIdOk);
        return TRUE;
    }
    case kIdCancel:
        inputs().remove(dialog);
        platform::EndTemplateDialog(dialog, kIdCancel);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// The first description is the dialog itself and the rest are its controls, which is why the count
// is one less than the size. The order and width of the fields follow the DLGTEMPLATE layout, so
// nothing here can be moved.
std::vector<uint16_t> buildDialogTemplate(const std::vector<ControlDesc>& controls)
{
    std::vector<uint16_t> out;
    if (controls.empty())
        return out;
    const ControlDesc& d = controls.front();
    put32(out, d.style);
    put32(out, 0); // extended style
    put16(out, uint16_t(controls.size() - 1));
    put16(out, uint16_t(d.x));
    put16(out, uint16_t(d.y));
    put16(out, uint16_t(d.cx));
    put16(out, uint16_t(d.cy));
    put16(out, 0); // no menu
    put16(out, 0); // the standard dialog class
    // The title ends the dialog's part. No font data follows, because the dialog style used here
    // does not announce any.
    putText(out, d.text);
    for (size_t i = 1; i < controls.size(); ++i) {
        const ControlDesc& c = controls[i];
        // The vector counts 16-bit words, so an odd size is off a DWORD boundary. The fixed part
        // takes 11 words; a title of three letters plus its zero makes 15, and one word of padding
        // is added.
        if (out.size() % 2)
            put16(out, 0); // each item starts on a DWORD
        put32(out, c.style | kWsVisible | kWsChild);
        put32(out, 0);
        put16(out, uint16_t(c.x));
        put16(out, uint16_t(c.y));
        put16(out, uint16_t(c.cx));
        put16(out, uint16_t(c.cy));
        put16(out, uint16_t(c.id));
        // This marker says that a number for a predefined window class follows, not a class name.
        put16(out, 0xFFFF);
        put16(out, c.cls);
        putText(out, c.text);
        put16(out, 0); // no creation data
    }
    return out;
}

// The entry field starts with "0", so pressing OK at once extracts everything. kEsNumber hinders
// typing other characters but not pasting them, so the procedure still checks the text. Labels
// share the id -1, as nothing looks them up.
std::vector<ControlDesc> trackChoiceControls(int audioTracks, const std::string& list)
{
    return {
        { format("Found %d Audio-Tracks. Which track do you want to extract?", audioTracks), 0, 0, 0, 342,
            182, Static, kDialogStyle },
        { list, kTrackListId, 7, 7, 328, 149, Edit,
            kEsMultiline | kEsReadOnly | kWsVScroll | kWsHScroll | kWsBorder | kWsGroup },
        { format("Select '0' to extract them all [0-%d] :", audioTracks), -1, 7, 165, 143, 8, Static,
            kSsRight | kWsGroup },
        { "0", kTrackNumberId, 153, 163, 24, 10, Edit, kEsNumber | kEsRight | kWsBorder },
        { "OK", kIdOk, 231, 161, 50, 14, Button, kBsDefPushButton | kWsGroup },
        { "Cancel", kIdCancel, 285, 161, 50, 14, Button, kBsPushButton },
    };
}

// In number mode the field starts with "0" and takes digits only; otherwise it starts empty. An
// empty prompt is replaced so that the window has a caption.
std::vector<ControlDesc> inputControls(const std::string& prompt, const std::string& message, bool numberMode)
{
    return {
        { prompt.empty() ? "Enter a value" : prompt, 0, 0, 0, 235, 141, Static, kDialogStyle },
        { "Input :", -1, 7, 17, 21, 8, Static, kWsGroup },
        { numberMode ? "0" : "", kInputId, 32, 16, 135, 10, Edit,
            kWsBorder | kEsAutoHScroll | (numberMode ? kEsNumber : 0u) },
        { "OK", kIdOk, 176, 5, 50, 14, Button, kBsDefPushButton | kWsGroup },
        { "Cancel", kIdCancel, 176, 23, 50, 14, Button, kBsPushButton },
        { "Message :", -1, 7, 33, 34, 8, Static, kWsGroup },
        { message, kMessageId, 7, 42, 219, 94, Edit,
            kEsMultiline | kEsReadOnly | kWsVScroll | kWsHScroll | kWsBorder },
    };
}

int chooseTrack(HINSTANCE instance, HWND owner, int audioTracks, const std::string& list)
{
    // The template needs a named variable, as it has to exist for as long as the dialog runs.
    const std::vector<uint16_t> tmpl = buildDialogTemplate(trackChoiceControls(audioTracks, list));
    int chosen = -1;
    TrackChoice choice { audioTracks, &chosen };
    const INT_PTR r = platform::RunTemplateDialog(
        instance, tmpl.data(), owner, trackChoiceProc, reinterpret_cast<LPARAM>(&choice));
    // -1 is already this function's answer for "cancelled", so a dialog that could not be shown is
    // reported as -2.
    if (r == -1)
        return -2;
    return r == kIdOk ? chosen : -1;
}

// Comes out empty only when there are no bounds, and then inputAccepted refuses nothing, so an
// empty warning is never shown.
std::string inputBoundsWarning(bool numberMode, int minimum, int maximum)
{
    const bool low = minimum >= 0, high = maximum >= 0;
    if (numberMode) {
        if (low && high)
            return format("Be sure your entered value is between %d and %d.", minimum, maximum);
        if (low)
            return format("Be sure your entered value is greater/equal to %d.", minimum);
        if (high)
            return format("Be sure your entered value is smaller/equal to %d.", maximum);
        return "";
    }
    if (low && high)
        return format("Be sure your entered string is at least %d chars long but no longer than %d chars.",
            minimum, maximum);
    if (low)
        return format("Be sure your entered string is at least %d chars long", minimum);
    if (high)
        return format("Be sure your entered string is not longer than %d chars,", maximum);
    return "";
}

// The bounds apply to the value in number mode and to the length in bytes otherwise. With 1 and
// 99, the number "7" passes and "100" does not. Once there is any bound, even a minimum of 0, an
// empty text is refused.
bool inputAccepted(const std::string& text, bool numberMode, int minimum, int maximum)
{
    const bool low = minimum >= 0, high = maximum >= 0;
    if (!low && !high)
        return true;
    long long value = 0;
    if (numberMode) {
        if (!parseNumber(text, &value))
            return false;
    } else {
        if (text.empty())
            return false;
        value = (long long)text.size();
    }
    return (!low || value >= minimum) && (!high || value <= maximum);
}

// Returns the id of the button that closed the dialog, or -1 when there is no result pointer or
// the dialog could not run. The variable behind result changes only when the answer is kIdOk.
int inputDialog(void* result, HINSTANCE instance, HWND owner, const char* message, int minimum, int maximum,
    bool numberMode, const char* prompt)
{
    if (!result)
        return -1;
    const std::vector<uint16_t> tmpl
        = buildDialogTemplate(inputControls(prompt ? prompt : "", message ? message : "", numberMode));
    Input input { numberMode, minimum, maximum, result };
    const INT_PTR r = platform::RunTemplateDialog(
        instance, tmpl.data(), owner, inputProc, reinterpret_cast<LPARAM>(&input));
    return r == -1 ? -1 : int(r);
}

} // namespace engine_dialogs
