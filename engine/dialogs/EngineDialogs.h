#pragma once
// The engine's own dialogs, built in memory as dialog templates and shown by the GUI through
// platform/win's template-dialog host: the track choice of the WAV extraction and the general
// number or text input (the CDDB match choice).
#include "platform/win/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine_dialogs
{

// Control classes of a template item (the predefined class atoms).
enum ControlClass : uint16_t { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

// One control of a dialog; the first description of a list describes the dialog itself (its
// text is the caption, its class is not used). Positions and sizes are in dialog units.
struct ControlDesc {
    std::string text;
    int id;
    short x, y, cx, cy;
    ControlClass cls;
    uint32_t style;
};

// The standard in-memory template (DLGTEMPLATE and its DLGITEMTEMPLATEs, DWORD-aligned, texts
// in UTF-16, no menu, class or font); every control gets the visible and child styles. Empty
// for an empty list. Texts are UTF-8; bytes that are not UTF-8 count as Latin-1.
std::vector<uint16_t> buildDialogTemplate(const std::vector<ControlDesc>& controls);

// Style bits the dialogs use (the values of the window system).
constexpr uint32_t kWsPopup = 0x80000000u, kWsChild = 0x40000000u, kWsVisible = 0x10000000u,
                   kWsCaption = 0x00C00000u, kWsBorder = 0x00800000u, kWsVScroll = 0x00200000u,
                   kWsHScroll = 0x00100000u, kWsSysMenu = 0x00080000u, kWsGroup = 0x00020000u;
constexpr uint32_t kDsModalFrame = 0x80u, kDsFixedSys = 0x08u, kDs3dLook = 0x04u;
constexpr uint32_t kEsRight = 0x0002u, kEsMultiline = 0x0004u, kEsAutoHScroll = 0x0080u,
                   kEsReadOnly = 0x0800u, kEsNumber = 0x2000u;
constexpr uint32_t kSsRight = 0x0002u;
constexpr uint32_t kBsPushButton = 0x0000u, kBsDefPushButton = 0x0001u;

// Control ids.
constexpr int kIdOk = 1, kIdCancel = 2;
constexpr int kTrackListId = 101, kTrackNumberId = 102;
constexpr int kInputId = 101, kMessageId = 102;

// The track-choice dialog for `audioTracks` tracks listed in `list` (lines ending in CR LF).
std::vector<ControlDesc> trackChoiceControls(int audioTracks, const std::string& list);
// The input dialog; an empty prompt gives "Enter a value".
std::vector<ControlDesc> inputControls(
    const std::string& prompt, const std::string& message, bool numberMode);

// Shows the track choice modally: 0 for all tracks, n for the n-th audio track, -1 when the user
// cancelled, -2 when the dialog cannot be shown. OK is refused with a warning box while the
// number is missing or greater than `audioTracks`.
int chooseTrack(HINSTANCE instance, HWND owner, int audioTracks, const std::string& list);

// The warning of the input dialog for the bounds (a negative bound is no bound); empty when
// there is no bound.
std::string inputBoundsWarning(bool numberMode, int minimum, int maximum);
// Whether the input dialog takes `text` with these bounds.
bool inputAccepted(const std::string& text, bool numberMode, int minimum, int maximum);

// The input dialog. In number mode `result` is an int*, in text mode a std::string*. Returns
// 1 (OK, result stored), 2 (Cancel) or -1 (no result pointer, or the dialog cannot be shown).
int inputDialog(void* result, HINSTANCE instance, HWND owner, const char* message, int minimum, int maximum,
    bool numberMode, const char* prompt);

} // namespace engine_dialogs
