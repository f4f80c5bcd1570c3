#pragma once
// The popup menus and the system menu's About item of the writer-control burners' dialogs.
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

// The system menu's About item: id 16 (the system commands 16 to 31 run the About box).
inline constexpr UINT kAboutItemId = 16;

inline bool IsAboutCommand(UINT systemCommand)
{
    return (systemCommand & 0xFFF0) == kAboutItemId;
}

// Shows the first sub-menu of menu resource `menuId` at the pointer (the client's top-left
// corner plus (5, 5) when the pointer position reads (-1, -1)), owned by the first window from
// `dialog` upwards that is not a child; through the skin kit when `skinned`. The chosen item
// reaches the owner as a command.
void ShowDialogPopupMenu(CWnd* dialog, UINT menuId, bool skinned);

// Appends a separator and the About item (its text string `textId`) to the system menu, and
// makes `icon` the window's big and small icon, as the burners' dialogs start.
void AddAboutItemAndIcon(CWnd* dialog, UINT textId, HICON icon);
