#pragma once
// What the recorder of a writer-control burner is doing, shared by its main dialog and the
// Erase dialog; touched on the user-interface thread only.

enum BurnState : int {
    kBurnIdle = 0,
    kBurnWriting = 1,
    kBurnCancelling = 2,
    kBurnErasing = 3,
};

extern BurnState g_burnState;

// A write is running or being cancelled: the burn button asks to cancel it.
inline bool BurnWriteRunning()
{
    return g_burnState == kBurnWriting || g_burnState == kBurnCancelling;
}
