#pragma once
// Test support: the skin kit's calls as a program made them, in order.
#include "platform/mfc/WinUser.h"

#include <string>
#include <vector>

namespace skin_testing
{

struct SkinCall {
    std::string function; // "SkinLoadFile", "SkinApplyToWindow", ...
    HWND window = nullptr; // the window, or the popup menu's owner
    std::string text; // the path or the skin name
    HMENU menu = nullptr;
    UINT flags = 0;
    int x = 0, y = 0;
    bool hasRect = false;
};

// While it lives, every skin kit call is recorded (and still carried out).
class SkinCallRecorder
{
public:
    SkinCallRecorder();
    ~SkinCallRecorder();
    SkinCallRecorder(const SkinCallRecorder&) = delete;
    SkinCallRecorder& operator=(const SkinCallRecorder&) = delete;

    const std::vector<SkinCall>& calls() const { return calls_; }
    // The functions called, in order.
    std::vector<std::string> functions() const;
    void clear() { calls_.clear(); }

private:
    std::vector<SkinCall> calls_;
    std::vector<SkinCall>* previous_;
};

// Whether a window is skinned now: its own colours come from the skin.
bool isSkinned(HWND hwnd);

} // namespace skin_testing
