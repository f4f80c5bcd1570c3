/*
 * Turns a string of bytes into editing gestures on a live view, then checks that the resulting
 * document survives saving and loading. Each step takes one byte to choose an action and further
 * bytes for its parameters, so the same bytes on the same starting document ask for the same
 * edits. Actions go through window messages and the view's own calls, and they share one read
 * position and one failure text. The first failure ends the script and is returned; an empty
 * string means that every check passed.
 */
#include "labelapp/view/fuzz/EditScript.h"

#include "labelapp/tabs/SplitterTabWnd.h"
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace edit_script
{
namespace
{

constexpr int kMaxSteps = 24;

class Script
{
public:
    // The bytes are not copied, so the caller's buffer must outlive the script.
    Script(CFrameWnd* frame, CZelvaneView* view, const uint8_t* data, size_t size)
        : frame_(frame)
        , view_(view)
        , data_(data)
        , size_(size)
    {
    }

    std::string run()
    {
        // Longer scripts ran past the fuzzer's time-out and reach nothing a shorter one cannot.
        for (int steps = 0; pos_ < size_ && failure_.empty() && steps < kMaxSteps; ++steps)
            step();
        // The view paints what the script made (also where no step asked for it).
        QCoreApplication::processEvents();
        // Skipped after a failed step, so that the step's own message is the one reported.
        if (failure_.empty())
            reopen();
        return failure_;
    }

private:
    // Past the end it gives 0 without advancing, so a step begun on the last byte still finishes,
    // with zeros for its remaining parameters.
    unsigned byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int number(int low, int high) // low..high, from two bytes
    {
        // The remainder keeps the result in range: for number(0, 500), v = 1000 gives 1000 % 501 =
        // 499. The range must hold at least one value, or the division would be by zero.
        const unsigned v = byte() << 8 | byte();
        return low + int(v % unsigned(high - low + 1));
    }
    CZelvaneDoc* doc() const { return view_->GetDocument(); }
    CCoverPage* page() const { return doc()->m_pCurPage; }
    void command(UINT id) { frame_->SendMessage(WM_COMMAND, id, 0); }
    // Each coordinate is cut to 16 bits before packing, so a negative x cannot spread its sign
    // bits into y's half: at(-1, 2) gives 0x0002FFFF.
    static LPARAM at(int x, int y) { return LPARAM(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16); }
    void mouse(UINT message, int x, int y, WPARAM keys = 0) { view_->SendMessage(message, keys, at(x, y)); }

    // A client point of the view, within what a mouse message carries.
    static bool reachable(CPoint p) { return p.x > -30000 && p.x < 30000 && p.y > -30000 && p.y < 30000; }
    // Device points leave out the margin and the scrolling, while mouse messages need both: device
    // x 100 with a margin of 20 and a scroll of 50 is client x 70.
    CPoint clientOf(CPoint device) const
    {
        const CPoint scroll = view_->GetDeviceScrollPosition();
        return CPoint(device.x + view_->Geometry().MarginX() - scroll.x,
            device.y + view_->Geometry().MarginY() - scroll.y);
    }
    // Null on an empty page, in which case no bytes are used; callers must test for it.
    CBaseObject* pick()
    {
        const int n = int(page()->m_objects.GetCount());
        if (n == 0)
            return nullptr;
        POSITION pos = page()->m_objects.FindIndex(number(0, n - 1));
        return static_cast<CBaseObject*>(page()->m_objects.GetAt(pos));
    }
    // Selects the object by the view's own selection (as a click does).
    CBaseObject* pickSelected()
    {
        CBaseObject* object = pick();
        if (object) {
            view_->DeselectAll();
            view_->SelectObject(object);
        }
        return object;
    }
    // SendMessage returns only when the view has handled the message, so the gesture is complete
    // on return. The point half way gives the view a move between the press and the final
    // position.
    void drag(CPoint from, CPoint to)
    {
        mouse(WM_MOUSEMOVE, from.x, from.y);
        mouse(WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, to.x, to.y);
    }
    // A far target: often a long way off, so the gestures reach the document's limits.
    CPoint target(CPoint from)
    {
        // The clamp keeps the end of the drag within what reachable() accepts: from x 5000, an
        // offset of 29000 would give 34000 and becomes 29999.
        const int reach = byte() % 2 ? 29000 : 400;
        return CPoint(std::clamp(from.x + number(-reach, reach), -29999, 29999),
            std::clamp(from.y + number(-reach, reach), -29999, 29999));
    }

    void insertPicture()
    {
        // A picture from near to far beyond what a document may hold at the screen's scale, of
        // one bit a pixel so it stays small.
        SIZE limit { kMaxCoordinate, kMaxCoordinate };
        view_->BackBuffer().LPtoDP(&limit);
        // From 0.9 to 2.5 times the limit in pixels, so lengths fall on both sides of it: a limit
        // of 1000 pixels gives 900 to 2500.
        const int length = number(std::abs(limit.cx) * 9 / 10, std::abs(limit.cx) * 5 / 2);
        const int thickness = number(1, 40);
        const bool wide = byte() % 2;
        auto* image = new CImage(POINT { number(-700000, 700000), number(-700000, 700000) });
        // Until InsertObject is called the picture belongs to this function, so a failed Create
        // has to free it here.
        if (!image->Create(wide ? length : thickness, wide ? thickness : length, 1, IMAGE_FORMAT_BMP)) {
            delete image;
            return;
        }
        image->SetPaletteColor(1, 200, 30, 30, 0);
        view_->InsertObject(image);
    }
    void drawShape()
    {
        // The sum relies on the two tools' command ids being consecutive.
        command(ID_TOOL_RECTANGLE + UINT(byte() % 2)); // rectangle or rounded rectangle
        const CPoint from(number(0, 500), number(0, 400));
        drag(from, target(from));
    }
    void moveObject()
    {
        CBaseObject* object = pick();
        if (!object)
            return;
        const RECT box = object->DeviceBox(&view_->BackBuffer());
        // The press lands on the middle of the box, so where objects overlap the view may take
        // hold of another one than the one picked.
        const CPoint inside = clientOf(CPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
        if (!reachable(inside))
            return;
        drag(inside, target(inside));
    }
    void resizeObject()
    {
        CBaseObject* object = pickSelected();
        if (!object)
            return;
        const RECT box = object->DeviceBox(&view_->BackBuffer());
        // Clockwise from the top left, corners and edge middles in turn: for a box from 0,0 to
        // 100,60, index 3 is the right edge's middle at 100,30.
        const CPoint corners[8] = { { box.left, box.top }, { (box.left + box.right) / 2, box.top },
            { box.right, box.top }, { box.right, (box.top + box.bottom) / 2 }, { box.right, box.bottom },
            { (box.left + box.right) / 2, box.bottom }, { box.left, box.bottom },
            { box.left, (box.top + box.bottom) / 2 } };
        const CPoint handle = clientOf(corners[byte() % 8]);
        if (!reachable(handle))
            return;
        drag(handle, target(handle));
    }
    void align()
    {
        static const UINT commands[] = { ID_ALIGN_LEFT, ID_ALIGN_RIGHT, ID_ALIGN_TOP, ID_ALIGN_BOTTOM,
            ID_SAME_WIDTH, ID_SAME_HEIGHT, ID_SAME_SIZE, ID_CENTER_HORIZONTAL, ID_CENTER_VERTICAL };
        command(ID_SELECT_ALL);
        // The divisor must match the number of commands in the table.
        command(commands[byte() % 9]);
    }
    void nudge()
    {
        if (!pickSelected())
            return;
        static const UINT keys[] = { VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN };
        const UINT key = keys[byte() % 4];
        const int times = number(1, 6);
        // Declared outside the condition so that the key stays held through all the key messages
        // below, until the function returns.
        std::optional<mfc_testing::HoldKeys> control;
        if (byte() % 2)
            control.emplace(std::initializer_list<int> { VK_LCONTROL });
        for (int i = 0; i < times; ++i)
            view_->SendMessage(WM_KEYDOWN, key, 1);
        // One release after several presses, as when a key is held down and repeats.
        view_->SendMessage(WM_KEYUP, key, 1);
    }
    void copyPaste()
    {
        if (!pickSelected())
            return;
        command(ID_EDIT_COPY);
        command(ID_EDIT_PASTE);
    }
    void history(bool forward)
    {
        CZelvaneDoc* d = doc();
        // Both values are read before the command, which changes them. The command is sent even
        // with nothing to undo or redo, and then an unchanged count is no failure. The undo list
        // serves for both directions, since a redo must change its length too.
        const bool can = forward ? d->CanRedo() : d->CanUndo();
        const INT_PTR before = d->m_undo.GetCount();
        command(forward ? ID_EDIT_REDO : ID_EDIT_UNDO);
        // A step that cannot rebuild its state leaves the lists as they were.
        if (can && d->m_undo.GetCount() == before)
            failure_ = forward ? "a redo could not rebuild its state" : "an undo could not rebuild its state";
    }
    // Every edit renders the page; the window paints only when a step lets the events run (a
    // paint after every step took three quarters of the time and covers nothing more).
    void step()
    {
        // Inserting and moving have two values out of fifteen each, so they come up about twice as
        // often as the other actions; only 14 reaches the default.
        switch (byte() % 15) {
        case 0:
        case 1:
            insertPicture();
            break;
        case 2:
            drawShape();
            break;
        case 3:
        case 4:
            moveObject();
            break;
        case 5:
            resizeObject();
            break;
        case 6:
            align();
            break;
        case 7:
            nudge();
            break;
        case 8:
            copyPaste();
            break;
        case 9:
            history(false);
            break;
        case 10:
            history(true);
            break;
        case 11:
            if (pickSelected())
                command(byte() % 2 ? ID_EDIT_DELETE : ID_SET_BACKGROUND_IMAGE);
            break;
        case 12:
            view_->SendMessage(WM_SELECT_PAGE, byte() % 4, 0);
            break;
        case 13:
            command(byte() % 2 ? ID_ZOOM_IN : ID_ZOOM_OUT);
            break;
        default:
            QCoreApplication::processEvents();
            break;
        }
    }

    // Loads the saved bytes into a separate document, leaving the view's own untouched, and saves
    // that again. Comparing the two byte strings shows any difference that reaches the file,
    // without comparing object by object.
    void reopen()
    {
        const std::string saved = doc()->StoreBytes();
        CLabelDocument opened(StockDefaults { "", "", "" });
        if (!opened.LoadBytes(saved.data(), saved.size())) {
            failure_ = "the saved document does not open";
            // The objects listed are those of the edited document, on all its pages, because the
            // one that failed to load cannot be relied on to hold them.
            for (CCoverPage& p : doc()->m_pages)
                for (POSITION pos = p.m_objects.GetHeadPosition(); pos;) {
                    auto* o = static_cast<CBaseObject*>(p.m_objects.GetNext(pos));
                    failure_ += " [" + std::string(o->GetRuntimeClass()->m_lpszClassName) + " "
                        + std::to_string(o->m_x) + "," + std::to_string(o->m_y) + " "
                        + std::to_string(o->m_width) + "x" + std::to_string(o->m_height) + "]";
                }
            return;
        }
        if (opened.StoreBytes() != saved)
            failure_ = "the reopened document saves other bytes";
    }

    CFrameWnd* frame_;
    CZelvaneView* view_;
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    // Empty while nothing has failed; run() stops stepping as soon as it holds text.
    std::string failure_;
};

} // namespace

// Reading position and failure text start fresh on each call, but the edits stay in the view's
// document, so a caller wanting a clean start must reset it.
std::string Run(CFrameWnd* frame, CZelvaneView* view, const uint8_t* data, size_t size)
{
    return Script(frame, view, data, size).run();
}

} // namespace edit_script
