#pragma once
// Message boxes and beeps, routed to an installable handler: the GUI shows real boxes;
// without one the box goes to standard error and the default button answers; tests script
// the answers and record what was shown.
#include "platform/win/wintypes.h"

#include <functional>
#include <string>
#include <vector>

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// A null caption is "Error", as on Windows.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// MB_OK, MB_ICON* or 0xFFFFFFFF.
BOOL MessageBeep(UINT type);

namespace platform
{

using MessageBoxHandler = std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;
using MessageBeepHandler = std::function<void(UINT type)>;

// Installs a handler for every thread (empty: the default); returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
MessageBeepHandler SetMessageBeepHandler(MessageBeepHandler handler);

// The button a box of `type` answers with when nobody chooses (its MB_DEFBUTTONn).
int DefaultMessageBoxButton(UINT type);

// Test support: while it lives, every box is recorded and answered from `answers` in order
// (then with its default button); beeps are recorded too.
class ScriptedMessageBoxes
{
public:
    struct Box {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
    };
    explicit ScriptedMessageBoxes(std::vector<int> answers = {});
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void answer(int button); // appends to the script
    std::vector<Box> boxes() const;
    std::vector<UINT> beeps() const;

private:
    struct State;
    State* state_;
    MessageBoxHandler previousBox_;
    MessageBeepHandler previousBeep_;
};

} // namespace platform
