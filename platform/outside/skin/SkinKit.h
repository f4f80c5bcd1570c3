#pragma once
// The skin kit of the two writer-control burners: skin files (".smf", SkinFile.h) give
// dialogs their colours and a style sheet for the natively drawn controls and menus.
//
// A skinned window answers its controls' WM_CTLCOLOR* (and its own WM_CTLCOLORDLG, its
// background) with the skin's colours, and its widget carries the skin's style sheet, whose
// rules select widgets with the property cdsuiteSkin="1". A window taken out of skinning
// (SkinRemoveFromWindow) keeps the default colours and has cdsuiteSkin="0", and so do the
// windows inside it. Every call belongs to the GUI thread.
#include "platform/mfc/WinUser.h"

// Starts the kit; the other calls do nothing (FALSE) before it.
BOOL SkinKitInit(HINSTANCE instance);
// Takes every skin off and stops the kit.
BOOL SkinKitExit();
// Loads a skin file; the windows skinned now take its colours. A missing or malformed file
// gives FALSE and changes nothing.
BOOL SkinLoadFile(LPCSTR path);
// Skins one window with the loaded skin's section of that name ("Dialog").
BOOL SkinApplyToWindow(HWND hwnd, LPCSTR skinName);
// Takes one window out of skinning (and keeps it out when its dialog is skinned again).
BOOL SkinRemoveFromWindow(HWND hwnd);
// Skins every top-level dialog created from now on.
BOOL SkinApplyToAllDialogs(LPCSTR skinName);
// Stops that, and takes the skin off the dialogs it skinned.
BOOL SkinRemoveFromAllDialogs();
// TrackPopupMenu with the skin's menu colours; the chosen item reaches the owner as
// WM_COMMAND.
BOOL SkinTrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* rect);
