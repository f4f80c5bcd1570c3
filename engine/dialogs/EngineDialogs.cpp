/*
 * Builds two modal dialogs as in-memory templates, runs them and hands the checked answer back
 * through a pointer. Both take the same path: a list of control descriptions becomes a template,
 * the calling function keeps a context on its stack, and the dialog procedure receives the
 * context's address with WM_INITDIALOG. The procedure files it under the window handle, looks it
 * up for later commands and removes it before ending the dialog. An OK with a refused value shows
 * a warning and leaves the dialog open.
 */
#include "engine/dialogs/EngineDialogs.h"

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

// For WM_COMMAND the low word of wParam is the control id and the high word a notification code,
// which has to be masked off before the id is compared.
WORD loWord(WPARAM w)
{
    return WORD(w & 0xFFFF);
}

// What a dialog procedure knows about its dialog, from WM_INITDIALOG on.
struct TrackChoice {
    int audioTracks = 0;
    int* result = nullptr;
};

// A negative bound means no bound. The type behind result depends on numberMode: an int in number
// mode, a std::string in text mode. A caller that mixes them up gets a wrong cast in inputProc.
struct Input {
    bool numberMode = true;
    int minimum = -1;
    int maximum = -1;
    void* result = nullptr;
};

// Maps a window to its context, because a dialog procedure is a plain function with no object of
// its own. The pointers are borrowed from the stack of the function running the dialog. The mutex
// guards the map, not the contexts, so dialogs on different threads can share one map.
template <typename Context> class Contexts
{
public:
    void add(HWND dialog, Context* context)
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
    // Allocated once and never freed, so the map stays usable until the process ends, whatever the
    // order in which statics are destroyed.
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
    // strtoll clamps an overflowing number to the largest long long instead of wrapping, so it
    // still fails a check against an int maximum. It stops at the first non-digit: "12x" gives 12,
    // while "x" leaves end at the start and is refused.
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        return false;
    *value = v;
    return true;
}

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
    // Commands that arrive before WM_INITDIALOG or after the removal find no context and are left
    // unhandled.
    if (!choice)
        return FALSE;
    switch (loWord(wParam)) {
    case kIdOk: {
        long long value = 0;
        // With 3 tracks, "" and "4" bring up the warning and keep the dialog open, while "0" to
        // "3" are stored. The range check also makes the narrowing to int lossless.
        if (!parseNumber(platform::TemplateDialogItemText(dialog, kTrackNumberId), &value) || value < 0
            || value > choice->audioTracks) {
            warn(dialog, format("Be sure your entered value is smaller/equal to %d.", choice->audioTracks));
            return TRUE;
        }
        *choice->result = int(value);
        // The entry goes before the dialog ends, because the context dies when the calling
        // function returns and must not be found after that.
        trackChoices().remove(dialog);
        platform::EndTemplateDialog(dialog, kIdOk);
        return TRUE;
    }
    // Cancel leaves the result untouched, so chooseTrack's initial -1 stands.
    case kIdCancel:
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
        // The check runs before the store, so the caller's variable keeps its old value until an
        // entry is accepted.
        if (!inputAccepted(text, input->numberMode, input->minimum, input->maximum)) {
            warn(dialog, inputBoundsWarning(input->numberMode, input->minimum, input->maximum));
            return TRUE;
        }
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

std::vector<uint16_t> buildDialogTemplate(const std::vector<ControlDesc>& controls)
{
    if (controls.empty())
        return {};
    const ControlDesc& d = controls.front();
    platform::DialogTemplateBuilder tmpl(d.text, d.style, d.x, d.y, d.cx, d.cy);
    // Starts at 1 because entry 0 has already supplied the caption, style and size of the dialog
    // itself.
    for (size_t i = 1; i < controls.size(); ++i) {
        const ControlDesc& c = controls[i];
        // The id is narrowed to 16 bits, so the -1 of the plain labels becomes 0xFFFF, the usual
        // id for static controls that are not addressed.
        tmpl.Add(c.cls, c.text, uint16_t(c.id), c.style, c.x, c.y, c.cx, c.cy);
    }
    return tmpl.words();
}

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

// Number mode starts with "0" and a digits-only field, so a minus sign cannot be typed; text mode
// starts empty.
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
    const std::vector<uint16_t> tmpl = buildDialogTemplate(trackChoiceControls(audioTracks, list));
    int chosen = -1;
    TrackChoice choice { audioTracks, &chosen };
    const INT_PTR r = platform::RunTemplateDialog(
        instance, tmpl.data(), owner, trackChoiceProc, reinterpret_cast<LPARAM>(&choice));
    // The host's -1 means that no dialog was shown. It is turned into -2 because -1 is this
    // function's answer for a cancel.
    if (r == -1)
        return -2;
    return r == kIdOk ? chosen : -1;
}

std::string inputBoundsWarning(bool numberMode, int minimum, int maximum)
{
    // Zero counts as a bound: 0 and 2 give "between 0 and 2", while -1 and 2 give "smaller/equal
    // to 2". inputAccepted uses the same test, so text and check agree.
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

bool inputAccepted(const std::string& text, bool numberMode, int minimum, int maximum)
{
    const bool low = minimum >= 0, high = maximum >= 0;
    // Without bounds any entry passes, even an empty one, and it is not parsed first.
    if (!low && !high)
        return true;
    long long value = 0;
    if (numberMode) {
        if (!parseNumber(text, &value))
            return false;
    } else {
        if (text.empty())
            return false;
        // In text mode the bounds apply to the length in bytes, so a character stored in several
        // bytes counts more than once.
        value = (long long)text.size();
    }
    return (!low || value >= minimum) && (!high || value <= maximum);
}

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
