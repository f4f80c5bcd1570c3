#pragma once
// A dialog driven as a user drives it: commands as menus and accelerators send them, clicks on
// buttons, choices in combo boxes, the texts the controls show, and the events of a hosted
// control raised as the control raises them. Everything goes through the window's messages and
// its message and event maps, so the handlers stay the dialog's own business.
#include "platform/mfc/afx.h"
#include "platform/mfc/afxdisp.h"

#include <string>
#include <vector>

namespace gui_test
{

// Command `id` sent to `window` as a menu item or an accelerator sends it.
void sendCommand(CWnd& window, UINT id);

// Clicks button `id` of `dialog`; false (nothing happens) when there is none or it is disabled.
bool click(CWnd& dialog, int id);
// The same click, failing the test when the button is not there to click.
void press(CWnd& dialog, int id);

// Chooses item `index` of combo box `id` from its list (the dialog hears CBN_SELCHANGE); false
// when there is no such box or item.
bool choose(CWnd& dialog, int id, int index);
// The first item that shows `text`.
bool choose(CWnd& dialog, int id, const std::string& text);

// The text control `id` of `dialog` shows.
std::string text(const CWnd& dialog, int id);

// Notification `code` of control `id` sent to its dialog (NM_RCLICK, NM_DBLCLK, ...), with
// `item` as the activated row where the notification carries one; the dialog's result.
LRESULT notify(CWnd& dialog, int id, UINT code, int item = -1);

// A tick of timer `timerId` of `window`.
void tick(CWnd& window, UINT timerId);

// The menu `popup` about to open in `window` (WM_INITMENUPOPUP), as before it is shown.
void initMenuPopup(CWnd& window, CMenu& popup);

// Event `dispid` of the hosted control `controlId` of `dialog`, raised as the control raises
// it: through its window into the dialog's event-sink map. False when no handler took it.
bool raiseEvent(CWnd& dialog, int controlId, DISPID dispid, std::vector<CEventArg> args = {});

} // namespace gui_test
