#pragma once
// Inside the window layer: what the skin kit (platform/outside/skin) hooks into.
#include "platform/win/wintypes.h"

#include <QString>

class QWidget;

namespace mfc_internal
{

// Called for every top-level dialog once its items exist, before WM_INITDIALOG (null: none).
void setDialogCreatedHook(void (*hook)(HWND dialog));
void notifyDialogCreated(HWND dialog);
// The style sheet TrackPopupMenu gives the menus it shows (empty: none).
void setPopupMenuStyleSheet(const QString& sheet);
const QString& popupMenuStyleSheet();
// The widget behind a window (null for none).
QWidget* widgetOfWindow(HWND hwnd);

} // namespace mfc_internal
