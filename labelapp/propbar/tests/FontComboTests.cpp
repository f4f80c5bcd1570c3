// The font combo: the faces it lists with their LOGFONTs, and items drawn in their own face
// beside the TrueType glyph.
#include "labelapp/propbar/FontCombo.h"
#include "labelapp/propbar/tests/PropbarTesting.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace propbar_test;
using gui_test::pump;

namespace
{

// Creates the combo in a host window and lets it fill itself before the test body runs.
class FontComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CBS_HASSTRINGS keeps the names readable through GetLBText in an owner-drawn list.
        // CBS_SORT decides the order, so tests look up an index with FindFace instead of assuming
        // one.
        ASSERT_TRUE(combo.Create(
            WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE | CBS_SORT | CBS_HASSTRINGS,
            CRect(10, 10, 200, 200), &host, 1004));
        pump(); // created: the list fills itself
    }
    void TearDown() override
    {
        if (combo.m_hWnd)
            combo.DestroyWindow();
    }
    // Draws item `index` into a 300 x 20 white picture.
    struct Picture {
        CDC dc;
        CBitmap bitmap;
        CBitmap* old = nullptr;
        // Puts the old bitmap back first: members are destroyed in reverse order, the bitmap
        // before the DC, and a bitmap still selected into a DC cannot be deleted.
        ~Picture() { dc.SelectObject(old); }
    };
    // Calls DrawItem with a hand-made structure, so the drawing can be read back without opening
    // the list. The picture must be a fresh one, since its DC and bitmap are created here.
    void draw(Picture& p, int index, UINT state)
    {
        CClientDC screen(nullptr);
        p.dc.CreateCompatibleDC(&screen);
        p.bitmap.CreateCompatibleBitmap(&screen, 300, 20);
        p.old = p.dc.SelectObject(&p.bitmap);
        p.dc.FillSolidRect(CRect(0, 0, 300, 20), RGB(255, 255, 255));
        p.dc.SetBkColor(RGB(255, 255, 255));
        DRAWITEMSTRUCT dis {};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = (UINT)index;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = combo.m_hWnd;
        dis.hDC = p.dc.m_hDC;
        dis.rcItem = CRect(0, 0, 300, 20);
        combo.DrawItem(&dis);
    }
    Host host;
    CFontCombo combo;
};

} // namespace

TEST_F(FontComboTest, ListsTheFacesWithTheirFonts)
{
    ASSERT_GT(combo.GetCount(), 3);
    for (const char* face : { "Arial", "Times New Roman", "Courier New" })
        EXPECT_NE(combo.FindFace(face), -1) << face;
    EXPECT_EQ(combo.FindFace("arial"), -1) << "case counts";
    // An item's text and its LOGFONT must name the same face. The length check comes first, as it
    // proves the face name is terminated before it is read as a string.
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString name;
        combo.GetLBText(i, name);
        const LOGFONT* lf = combo.ItemFont(i);
        ASSERT_TRUE(lf);
        EXPECT_LT(strnlen(lf->lfFaceName, LF_FACESIZE), (size_t)LF_FACESIZE);
        EXPECT_EQ(CString(lf->lfFaceName), name);
    }
    MEASUREITEMSTRUCT mis {};
    combo.MeasureItem(&mis);
    EXPECT_EQ(mis.itemHeight, 20u);

    // Filling again does not grow the list.
    const int count = combo.GetCount();
    // Refilling has to replace the items; appending them would double the count.
    combo.Refill();
    pump();
    EXPECT_EQ(combo.GetCount(), count);
}

// Two faces are drawn unselected for comparison and one again as selected.
TEST_F(FontComboTest, DrawsEachItemInItsOwnFaceBesideTheGlyph)
{
    Picture serif, mono, selected;
    draw(serif, combo.FindFace("Times New Roman"), 0);
    draw(mono, combo.FindFace("Courier New"), 0);
    draw(selected, combo.FindFace("Times New Roman"), ODS_SELECTED);
    // The glyph's blue T at (5, 4) + (10, 5).
    EXPECT_EQ(serif.dc.GetPixel(15, 9), RGB(30, 90, 200));
    EXPECT_EQ(serif.dc.GetPixel(5, 4), RGB(255, 255, 255)) << "the glyph's white is transparent";
    // Starts at x = 27, to the right of the glyph, so that the pixels counted come from the names.
    // The difference alone would also arise from the different names, so the ink is counted as
    // well.
    int differing = 0, ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 27; x < 300; ++x) {
            differing += serif.dc.GetPixel(x, y) != mono.dc.GetPixel(x, y);
            ink += serif.dc.GetPixel(x, y) != RGB(255, 255, 255);
        }
    EXPECT_GT(ink, 30) << "the face name is written";
    EXPECT_GT(differing, 30) << "in its own face";
    // A selected item has the system highlight colour as its background.
    EXPECT_EQ(selected.dc.GetPixel(150, 2), GetSysColor(COLOR_HIGHLIGHT));
}
