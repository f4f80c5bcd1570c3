// Cut, copy and paste through the clipboard: the object list form equals the independent
// writer's bytes, pasted objects land on top in their order, a failed copy deletes nothing,
// a damaged list changes nothing, text from another program becomes a text object.
#include "labelapp/view/tests/ViewTesting.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/MessageBox.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// Reads in binary so the comparison is byte for byte. A file that cannot be opened gives an empty
// string here, and the failure only shows in the test that uses it.
std::string fixture(const char* name)
{
    std::ifstream in(std::string(VIEW_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Clipboard : public ViewTest
{
public:
    void SetUp() override
    {
        // The base set-up comes first because the command needs its view. Zoom 1 then fixes the
        // scale that the sizes in the text test are worked out from.
        ViewTest::SetUp();
        command(ID_ZOOM_100);
    }
    // What the clipboard holds in that format ("" for nothing).
    std::string held(UINT format)
    {
        std::string out;
        if (!::OpenClipboard(view()->m_hWnd))
            return out;
        // The block still belongs to the clipboard, so it is copied out while the clipboard is
        // open and not freed. The length is the block's own size, so stray bytes at the end would
        // fail an exact comparison.
        if (HANDLE block = ::GetClipboardData(format)) {
            out.assign(static_cast<const char*>(::GlobalLock(block)), ::GlobalSize(block));
            ::GlobalUnlock(block);
        }
        ::CloseClipboard();
        return out;
    }
    void place(UINT format, const std::string& bytes)
    {
        ASSERT_TRUE(::OpenClipboard(view()->m_hWnd));
        ::EmptyClipboard();
        // Once SetClipboardData has taken the block, the system owns it, which is why nothing
        // frees it here. Emptying first leaves this format as the only one a paste can find.
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        memcpy(::GlobalLock(block), bytes.data(), bytes.size());
        ::GlobalUnlock(block);
        ::SetClipboardData(format, block);
        ::CloseClipboard();
    }
    CBaseObject* shape(int x, int type, COLORREF fill)
    {
        // Y falls down the page, so the bottom edge at -2500 is below the top at -1000 and the
        // shape is 1500 units square.
        auto* s = new CShape(CRect(x, -1000, x + 1500, -2500), type, fill, 0);
        doc()->AddObject(s);
        return s;
    }
};
} // namespace

TEST_F(Clipboard, CopiedObjectsAreTheWritersBytesAndPasteOnTop)
{
    // Types, places and colours have to match what the fixture file holds; a change to one needs a
    // change to the other.
    CBaseObject* a = shape(1000, CShape::rectangle, RGB(255, 0, 0));
    CBaseObject* b = shape(3000, CShape::ellipse, RGB(0, 0, 255));
    CBaseObject* c = shape(5000, CShape::diamond, RGB(0, 255, 0));
    command(ID_SELECT_ALL);
    command(ID_EDIT_COPY);
    EXPECT_EQ(held(view()->ClipboardFormat()), fixture("three-shapes.zvdclip"));
    EXPECT_TRUE(enabled(ID_EDIT_PASTE));

    // Counted after the copy, so the difference measured below comes from the paste alone.
    const int steps = int(doc()->m_undo.GetCount());
    command(ID_EDIT_PASTE);
    ASSERT_EQ(objectCount(), 6);
    // Three new objects over the copied ones, stacked as they were; only the topmost selected.
    CBaseObject* originals[3] = { a, b, c };
    // The originals keep indexes 0 to 2 and the copies follow in the same order: a's copy is at 3,
    // b's at 4 and c's, the topmost, at 5.
    for (int i = 0; i < 3; ++i) {
        CBaseObject* copy = objectAt(3 + i);
        EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, "CShape");
        EXPECT_EQ(copy->m_x, originals[i]->m_x);
        EXPECT_EQ(static_cast<CShape*>(copy)->m_crFill, static_cast<CShape*>(originals[i])->m_crFill);
        EXPECT_EQ(copy->m_bSelected, i == 2);
    }
    EXPECT_EQ(selectionCount(), 1);
    EXPECT_EQ(bar().shown, objectAt(5));
    EXPECT_EQ(int(doc()->m_undo.GetCount()), steps + 1);
}

TEST_F(Clipboard, CutDeletesOnlyWhatReachedTheClipboard)
{
    CBaseObject* a = shape(1000, CShape::rectangle, 0);
    view()->SelectObject(a);
    {
        // The clipboard stays held by someone else until this scope closes. The cut inside must
        // therefore fail and leave the object, while the same command after the scope succeeds.
        mfc_testing::ClipboardHeldElsewhere other;
        platform::ScriptedMessageBoxes boxes({ IDOK });
        command(ID_EDIT_CUT);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Failed to open Clipboard!");
    }
    EXPECT_EQ(objectCount(), 1);
    command(ID_EDIT_CUT);
    EXPECT_EQ(objectCount(), 0);
    EXPECT_FALSE(held(view()->ClipboardFormat()).empty());
}

TEST_F(Clipboard, ADamagedListChangesNothing)
{
    CBaseObject* a = shape(1000, CShape::rectangle, 0);
    view()->SelectObject(a);
    const std::string good = fixture("three-shapes.zvdclip");
    // Three lengths: two bytes, half the list, and all but the last byte. The last is the hardest
    // case, as nearly everything reads well before the end is missed, and still no object may stay
    // in the document.
    for (size_t cut : { size_t(2), good.size() / 2, good.size() - 1 }) {
        SCOPED_TRACE(cut);
        place(view()->ClipboardFormat(), good.substr(0, cut));
        platform::ScriptedMessageBoxes boxes({ IDOK });
        command(ID_EDIT_PASTE);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Failed to get Clipboard data!");
        EXPECT_EQ(objectCount(), 1);
        ASSERT_EQ(selectionCount(), 1);
        EXPECT_EQ(page()->m_selection.GetHead(), a);
        // The list still has its single checkpoint, so a refused paste does not leave an undo step
        // that changes nothing.
        EXPECT_EQ(doc()->m_undo.GetCount(), 1);
    }
}

TEST_F(Clipboard, TextPastesAsATextBoxWhereverTheViewIsScrolled)
{
    for (int scroll : { 0, 300 }) {
        SCOPED_TRACE(scroll);
        // A fresh document each time, so the pasted text is the only object and can be looked up
        // at index 0.
        newDocument();
        view()->ScrollToPosition(CPoint(0, scroll));
        // CF_TEXT ends with a zero byte, which has to be inside the block: 13 characters and the
        // terminator make 14 bytes.
        place(CF_TEXT, std::string("Side A\nSide B") + '\0');
        command(ID_EDIT_PASTE);
        ASSERT_EQ(objectCount(), 1);
        auto* text = dynamic_cast<CText*>(objectAt(0));
        ASSERT_TRUE(text);
        EXPECT_STREQ(text->m_strText, "Side A\nSide B");
        // 200 x 48 screen pixels at zoom 1, from the page margin's device point as it stands.
        EXPECT_EQ(text->m_width, 2000);
        EXPECT_EQ(text->m_height, -480);
        // Ten units make a pixel, so 20 pixels from the page's corner give 200 across and -200
        // down. The same numbers must come out for both scroll positions.
        EXPECT_EQ(text->m_x, 200);
        EXPECT_EQ(text->m_y, -200);
        EXPECT_EQ(bar().shown, text);
    }
}

TEST_F(Clipboard, NothingUsableIsSaid)
{
    ASSERT_TRUE(::OpenClipboard(view()->m_hWnd));
    ::EmptyClipboard();
    ::CloseClipboard();
    EXPECT_FALSE(enabled(ID_EDIT_PASTE));
    platform::ScriptedMessageBoxes boxes({ IDOK });
    // The command is sent although its update rule has it disabled, so the handler must cope with
    // an empty clipboard by itself.
    command(ID_EDIT_PASTE);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Failed to get Clipboard data!");
}
