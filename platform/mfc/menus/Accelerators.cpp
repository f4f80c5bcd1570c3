// Accelerator tables: keys that stand for commands.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Resources_p.h"

#include <set>
#include <vector>

using namespace mfc_internal;

namespace
{

// Holds accelerator tables and turns matching key messages into WM_COMMAND. The address of a heap
// object serves as the HACCEL, and a set of live addresses is consulted before a handle is
// dereferenced. Tables from resources are converted and then made by CreateAcceleratorTable, so
// both kinds are destroyed the same way.
struct AccelTableObj {
    std::vector<ACCEL> entries;
};

// Looking up an address does not touch the object, so null and destroyed handles are simply not
// found.
std::set<AccelTableObj*>& accelTables()
{
    static std::set<AccelTableObj*> s;
    return s;
}

} // namespace

// Copies the entries, so the caller keeps its array.
HACCEL CreateAcceleratorTable(LPACCEL accels, int count)
{
    if (!accels || count <= 0)
        return nullptr;
    auto* t = new AccelTableObj;
    t->entries.assign(accels, accels + count);
    accelTables().insert(t);
    return reinterpret_cast<HACCEL>(t);
}

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name)
{
    const mfc_res::AccelTable* t = mfc_res::findAccelerators(resName(name));
    if (!t)
        return nullptr;
    // A resource with no entries yields a null handle, as CreateAcceleratorTable refuses a count
    // of 0.
    std::vector<ACCEL> v;
    for (int i = 0; i < t->count; ++i)
        v.push_back(ACCEL { t->entries[i].flags, t->entries[i].key, t->entries[i].cmd });
    return CreateAcceleratorTable(v.data(), (int)v.size());
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    auto* t = reinterpret_cast<AccelTableObj*>(table);
    if (!accelTables().count(t))
        return FALSE;
    accelTables().erase(t);
    delete t;
    return TRUE;
}

int CopyAcceleratorTable(HACCEL table, LPACCEL out, int max)
{
    auto* t = reinterpret_cast<AccelTableObj*>(table);
    if (!accelTables().count(t))
        return 0;
    // Without a buffer the answer is the number of entries, which lets a caller size its array
    // first.
    if (!out)
        return (int)t->entries.size();
    int n = std::min(max, (int)t->entries.size());
    std::copy(t->entries.begin(), t->entries.begin() + n, out);
    return n;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg)
{
    auto* t = reinterpret_cast<AccelTableObj*>(table);
    if (!msg || !accelTables().count(t))
        return 0;
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!key && !chr)
        return 0;
    // A negative GetKeyState means the key is down. Alt comes from the message itself, since the
    // SYS variants stand for it.
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0,
         alt = msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR;
    for (const ACCEL& a : t->entries) {
        bool match;
        // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        // Character entries compare only Alt, because Shift already shows in the character.
        if (a.fVirt & FVIRTKEY) {
            match = key && a.key == msg->wParam && ((a.fVirt & FSHIFT) != 0) == shift
                && ((a.fVirt & FCONTROL) != 0) == ctrl && ((a.fVirt & FALT) != 0) == alt;
        } else {
            match = chr && a.key == msg->wParam && ((a.fVirt & FALT) != 0) == alt;
        }
        if (match) {
            // The 1 in the high word marks an accelerator; command 101 gives 0x10065. The first
            // match ends the search.
            dispatch(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}
