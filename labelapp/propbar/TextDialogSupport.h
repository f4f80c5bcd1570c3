#pragma once
// What the text and circular-text dialogs share: the font sizes, the font and size
// selection, the toggle buttons, the track-field menu and the Edit Text procedure.
#include "controls/IconButton.h"
#include "labelapp/propbar/FontCombo.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

namespace text_dialogs
{

constexpr int kSizeCount = 19;
extern const int kFontSizes[kSizeCount];

// The toggles and push buttons of the templates are plain buttons the icon button takes
// over: check boxes toggle.
const controls::IconButtonConfig& ButtonConfig();
// Icon for both states, the hover colour (button face + 0x1E1E1E) and the tooltip.
void SetUpButton(CIconButton& button, UINT iconId, const CString& tip);

void FillSizeCombo(CComboBox& sizes);
// Size in reference pixels to a LOGFONT height in hundredths of a millimetre, and back.
int SizeToHeight(int size);
int HeightToSize(int height);
// Selects the first item whose face is the LOGFONT's and the size the height converts to;
// a face not in the list is shown by its name, a size not in it as no selection.
void SelectFont(CFontCombo& faces, CComboBox& sizes, const LOGFONT& lf);
// Copies the face of the selected item into the LOGFONT (terminated); false without one.
bool TakeSelectedFace(const CFontCombo& faces, LOGFONT& lf);
// Height of the selected size, 0 without one.
int SelectedHeight(const CComboBox& sizes);

// The placeholder text of a track-field command, null for another command.
const char* TrackFieldText(UINT command);
// Shows the track-field menu at the pointer (its commands go to the dialog).
void ShowTrackFieldMenu(CWnd* dialog);
// The Edit Text dialog over the text; true on OK with a text that is not empty.
bool EditLongText(CString& text);

} // namespace text_dialogs
