/*
 * Sends message boxes and beeps through one process-wide pair of handlers. A box has its strings
 * defaulted and shortened first, then goes to the installed handler, or to standard error with a
 * computed default answer. The handlers are copied under a mutex and called after it is released.
 * The scripted variant swaps in recording handlers, keeps the previous ones and puts them back
 * when destroyed, so nested instances must end in reverse order of creation.
 */
#include "platform/win/MessageBox.h"

#include "platform/win/DisplayText.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace
{

struct Handlers {
    std::mutex mutex;
    platform::MessageBoxHandler box;
    platform::MessageBeepHandler beep;
};

Handlers& handlers()
{
    // Allocated once and never destroyed, so boxes raised while static objects are being torn down
    // still find a valid mutex.
    static auto* h = new Handlers;
    return *h;
}

const char* buttonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return "[OK] [Cancel]";
    case MB_ABORTRETRYIGNORE:
        return "[Abort] [Retry] [Ignore]";
    case MB_YESNOCANCEL:
        return "[Yes] [No] [Cancel]";
    case MB_YESNO:
        return "[Yes] [No]";
    case MB_RETRYCANCEL:
        return "[Retry] [Cancel]";
    default:
        return "[OK]";
    }
}

} // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // Both nulls are replaced before the shortening calls below take the strings.
    if (!caption)
        caption = "Error";
    if (!text)
        text = "";
    // Every box of every program: a name of megabytes is shortened, never laid out whole.
    const std::string shown = platform::BoundDisplayText(text);
    const std::string title = platform::ShortenMiddle(caption, platform::kDisplayWordChars);
    // The pointers now refer to the two local strings, so they are valid just until this function
    // returns; a handler that keeps the text must copy it.
    text = shown.c_str();
    caption = title.c_str();
    platform::MessageBoxHandler handler;
    {
        // The lock covers the copy alone. A box may stay open for long, and its handler may raise
        // another box or install a handler, which would deadlock on a held mutex.
        std::lock_guard<std::mutex> lk(handlers().mutex);
        handler = handlers().box;
    }
    if (handler)
        return handler(owner, text, caption, type);
    std::fprintf(stderr, "--- %s ---\n%s\n%s\n", caption, text, buttonsOf(type));
    return platform::DefaultMessageBoxButton(type);
}

BOOL MessageBeep(UINT type)
{
    platform::MessageBeepHandler handler;
    {
        std::lock_guard<std::mutex> lk(handlers().mutex);
        handler = handlers().beep;
    }
    if (handler)
        handler(type);
    return TRUE;
}

namespace platform
{

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lk(handlers().mutex);
    // After the swap the parameter holds the old handler, which is handed back for a later
    // restore.
    std::swap(handlers().box, handler);
    return handler;
}

MessageBeepHandler SetMessageBeepHandler(MessageBeepHandler handler)
{
    std::lock_guard<std::mutex> lk(handlers().mutex);
    std::swap(handlers().beep, handler);
    return handler;
}

int DefaultMessageBoxButton(UINT type)
{
    // Rows are indexed by the MB_ type value, so their order must follow those constants. Types
    // with fewer than three buttons repeat the last one, which keeps each index valid.
    static const int buttons[][3] = {
        { IDOK, IDOK, IDOK }, // MB_OK
        { IDOK, IDCANCEL, IDCANCEL }, // MB_OKCANCEL
        { IDABORT, IDRETRY, IDIGNORE }, // MB_ABORTRETRYIGNORE
        { IDYES, IDNO, IDCANCEL }, // MB_YESNOCANCEL
        { IDYES, IDNO, IDNO }, // MB_YESNO
        { IDRETRY, IDCANCEL, IDCANCEL }, // MB_RETRYCANCEL
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind > MB_RETRYCANCEL)
        kind = MB_OK;
    // MB_YESNOCANCEL with MB_DEFBUTTON2 is 0x103: row 3, index 1, so IDNO. MB_DEFBUTTON4 gives
    // index 3, which falls back to the first button.
    UINT index = (type & MB_DEFMASK) >> 8;
    if (index > 2)
        index = 0;
    return buttons[kind][index];
}

struct ScriptedMessageBoxes::State {
    std::mutex mutex;
    std::deque<int> answers;
    std::vector<Box> boxes;
    std::vector<UINT> beeps;
};

ScriptedMessageBoxes::ScriptedMessageBoxes(std::vector<int> answers)
    : state_(new State)
{
    state_->answers.assign(answers.begin(), answers.end());
    // The handlers capture the state and not this object. Its own mutex guards it, since boxes may
    // come from several threads.
    State* s = state_;
    previousBox_ = SetMessageBoxHandler([s](HWND owner, const char* text, const char* caption, UINT type) {
        std::lock_guard<std::mutex> lk(s->mutex);
        s->boxes.push_back({ owner, text, caption, type });
        if (s->answers.empty())
            return DefaultMessageBoxButton(type);
        int a = s->answers.front();
        s->answers.pop_front();
        return a;
    });
    previousBeep_ = SetMessageBeepHandler([s](UINT type) {
        std::lock_guard<std::mutex> lk(s->mutex);
        s->beeps.push_back(type);
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    // The previous handlers go back before the state is deleted, so that later boxes don't reach
    // freed memory.
    SetMessageBoxHandler(std::move(previousBox_));
    SetMessageBeepHandler(std::move(previousBeep_));
    delete state_;
}

void ScriptedMessageBoxes::answer(int button)
{
    std::lock_guard<std::mutex> lk(state_->mutex);
    state_->answers.push_back(button);
}

std::vector<ScriptedMessageBoxes::Box> ScriptedMessageBoxes::boxes() const
{
    std::lock_guard<std::mutex> lk(state_->mutex);
    return state_->boxes;
}

std::vector<UINT> ScriptedMessageBoxes::beeps() const
{
    std::lock_guard<std::mutex> lk(state_->mutex);
    return state_->beeps;
}

} // namespace platform
