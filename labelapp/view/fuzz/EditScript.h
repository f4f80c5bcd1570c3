#pragma once
// Editing driven by a byte string, as a user edits: pictures far larger than a page inserted
// at any point, shapes drawn, drags, handle resizes (images keeping their proportions),
// alignment, nudges, copy and paste, deletes, backgrounds, pages, zoom, undo and redo, and
// the window painting what it shows when the script lets its events run. After
// the script the document is saved, opened again and saved again: it must open, and the two
// saves must be the same bytes. Every undo and redo must rebuild its state.
#include "labelapp/view/ZelvaneView.h"
#include "platform/mfc/frame/FrameWnd.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CFrameWnd;

namespace edit_script
{

// Runs the script on the view's document (in the frame that sends the commands); "" when
// every property held, else what went wrong.
std::string Run(CFrameWnd* frame, CZelvaneView* view, const uint8_t* data, size_t size);

} // namespace edit_script
