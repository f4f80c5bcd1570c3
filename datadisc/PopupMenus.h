#pragma once
// The popup menus of the burner's dialogs: shown at the pointer, owned by the dialog (their
// items are updated through the layer's UpdateMenuItems).
#include "platform/mfc/afx.h"

// Shows the first sub-menu of menu resource `menuId` at the pointer (the client's top-left
// corner plus (5, 5) when the pointer position reads (-1, -1)), owned by the first window from
// `dialog` upwards that is not a child; through the skin kit when `skinned`. The chosen item
// reaches the owner as a command.
void ShowDialogPopupMenu(CWnd* dialog, UINT menuId, bool skinned);

// The system menu's About item (a separator, then id 16 with string 101) and the window's big
// and small icon, as the burner's dialogs start.
void AddAboutItemAndIcon(CWnd* dialog, HICON icon);
