#pragma once
// The colour button's palette window: 228 cells (a grey column and the 216 colours whose
// components are multiples of 51), a swatch with the hex text of the colour under the
// pointer, and a small button for the colour dialog. One palette is open at a time.
#include "platform/mfc/afxwin.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

namespace color_palette
{

constexpr int kWidth = 191;
constexpr int kHeight = 150;
constexpr int kColumns = 19;
constexpr int kRows = 12;
constexpr int kCustomButtonId = 100;
// Sets the palette's current and opening colour (wParam).
constexpr UINT kSetColorMessage = WM_USER + 1;
extern const char* const kClassName; // "ColorPalette"

// Colour of the cell in column (0: grey, 1 to 18) and row (0 to 11).
COLORREF CellColor(int column, int row);
// Cell index under an offset from the palette's top-left corner, -1 on a grid line or
// outside the grid.
int CellAt(int dx, int dy);

// Registers the class and creates the palette for the owner button, placed below the
// button's window rectangle and kept on the screen; null when that fails.
HWND Open(HWND owner, const RECT& buttonRect);
// Destroys the palette and unregisters the class.
void Close(HWND palette);
// Whether the release the owner button receives is the palette's choice (posted with the
// colour), not the mouse's own; true once per choice.
bool TakePostedChoice();

} // namespace color_palette
