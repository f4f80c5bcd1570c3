// The label-stock preview: the sheet to scale, places coloured by their printing state, the
// click that toggles a place, and label counts beyond the twelve places a stock has.
#include "DialogScript.h"
#include "labelapp/printdlg/PrintLabelDlg.h"
#include "labelapp/settings/AppSettings.h"
#include "resources/zelvane/resource.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

using namespace printdlg_test;

namespace
{
class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        theSettings.m_bPrintDisc = theSettings.m_bPrintFrontInside = theSettings.m_bPrintBack = 1;
        for (CLabelStock* s : { &disc, &frontInside, &back })
            s->m_strKind = "cd disc";
        dlg.m_pDiscStock = &disc;
        dlg.m_pFrontInsideStock = &frontInside;
        dlg.m_pBackStock = &back;
        ASSERT_TRUE(dlg.Create(IDD_PRINT_LABEL));
        dlg.ShowWindow(SW_SHOW);
        dlg.m_preview.SetWindowPos(nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER);
    }
    void TearDown() override { dlg.DestroyWindow(); }

    // Shows the stock file of these bytes in a 200 x 200 preview.
    void show(const std::string& bytes)
    {
        stock.m_strKind = "cd disc";
        dlg.m_preview.DrawStock(CString(dir.write("stock.ini", bytes)), &stock);
        dlg.m_preview.Invalidate();
    }
    COLORREF at(int x, int y) { return pixel(&dlg.m_preview, x, y); }
    CPoint centre(int place) { return CRect(stock.m_labels[place].m_rcPreview).CenterPoint(); }
    // A point of the place between its outline and its hole.
    CPoint ring(int place)
    {
        const CRect r(stock.m_labels[place].m_rcPreview);
        return CPoint(r.CenterPoint().x, r.top + r.Height() / 6);
    }
    void click(CPoint p)
    {
        dlg.m_preview.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        dlg.m_preview.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    std::string used()
    {
        std::string s;
        for (int i = 0; i < stock.m_nLabelCount; ++i)
            s += stock.m_labels[i].m_bUseForPrint ? '1' : '0';
        return s;
    }

    testing_support::TempDir dir;
    CLabelStock disc, frontInside, back, stock;
    CPrintLabelDlg dlg;
};

TEST_F(PreviewTest, SheetToScaleWithPlacesAndHolesColouredByUse)
{
    show(general("One disc", 1) + place(1, "cd disc", "ellipse", 2000, 2000, 11700, 11700));
    EXPECT_EQ(stock.m_strName, CString("One disc"));
    EXPECT_EQ(stock.m_nLabelCount, 1);
    EXPECT_EQ(CRect(stock.m_labels[0].m_rcLabel), CRect(2000, 2000, 13700, 13700));
    // 176 pixels high, MulDiv(176, 21500, 27900) = 136 wide, centred: x 32 to 168.
    EXPECT_EQ(CRect(stock.m_labels[0].m_rcPreview), CRect(45, 25, 119, 99));
    EXPECT_EQ(at(31, 150), CLabelStockPreview::kBackground);
    EXPECT_EQ(at(32, 150), CLabelStockPreview::kWhite);
    EXPECT_EQ(at(167, 150), CLabelStockPreview::kWhite);
    EXPECT_EQ(at(168, 150), CLabelStockPreview::kBackground);
    EXPECT_EQ(at(100, 11), CLabelStockPreview::kBackground);
    EXPECT_EQ(at(100, 12), CLabelStockPreview::kWhite);
    EXPECT_EQ(at(100, 188), CLabelStockPreview::kBackground);
    EXPECT_EQ(at(ring(0).x, ring(0).y), CLabelStockPreview::kPlaceUsed);
    EXPECT_EQ(at(centre(0).x, centre(0).y), CLabelStockPreview::kPlaceUsed); // the hole
    EXPECT_EQ(at(45, 25), CLabelStockPreview::kWhite); // outside the ellipse
    EXPECT_EQ(at(82, 25), RGB(0, 0, 0)); // its outline

    click(ring(0));
    EXPECT_EQ(used(), "0");
    EXPECT_EQ(at(ring(0).x, ring(0).y), CLabelStockPreview::kWhite);
    click(centre(0));
    EXPECT_EQ(used(), "1");
    EXPECT_EQ(at(ring(0).x, ring(0).y), CLabelStockPreview::kPlaceUsed);
    click(CPoint(150, 170)); // the bare sheet
    EXPECT_EQ(used(), "1");
}

TEST_F(PreviewTest, ClicksToggleThePlacesOfTheStocksKindOnly)
{
    const std::string twoDiscs = general("Two", 2) + place(1, "cd disc", "ellipse", 4650, 2150, 11700, 11700)
        + place(2, "cd disc", "ellipse", 4650, 15850, 11700, 11700);
    const std::string otherKind = general("Mixed", 2)
        + place(1, "cd disc", "ellipse", 4650, 2150, 11700, 11700)
        + place(2, "cd jewel front", "rectangle", 4650, 15850, 11700, 11700);
    const std::string overlapping = general("Overlap", 2)
        + place(1, "cd disc", "ellipse", 4650, 2150, 11700, 11700)
        + place(2, "cd disc", "ellipse", 4650, 2150, 11700, 11700);
    const struct {
        const char* what;
        const std::string& bytes;
        int place;
        const char* after; // use flags after one click on the place
        COLORREF second; // colour of place 2 after the click
    } cases[] = {
        { "first of two", twoDiscs, 0, "01", CLabelStockPreview::kPlaceUsed },
        { "second of two", twoDiscs, 1, "10", CLabelStockPreview::kWhite },
        { "another kind", otherKind, 1, "11", CLabelStockPreview::kPlaceOff },
        { "overlapping places", overlapping, 0, "00", CLabelStockPreview::kWhite },
    };
    for (const auto& c : cases) {
        for (CStockLabel& label : stock.m_labels)
            label.m_bUseForPrint = TRUE;
        show(c.bytes);
        click(ring(c.place));
        EXPECT_EQ(used(), c.after) << c.what;
        EXPECT_EQ(at(ring(1).x, ring(1).y), c.second) << c.what;
    }
}

TEST_F(PreviewTest, LabelNumbersBeyondTheTwelvePlacesAreClamped)
{
    // Fourteen small places, three to a row; the last two lie in the fifth row.
    std::string bytes;
    for (int i = 0; i < 14; ++i)
        bytes
            += place(i + 1, "cd disc", "rectangle", 1000 + (i % 3) * 6500, 1000 + (i / 3) * 5300, 5000, 5000);
    for (const auto& [number, count] : { std::pair { 14, 12 }, { 1000, 12 }, { -3, 0 }, { 12, 12 } }) {
        for (CStockLabel& label : stock.m_labels)
            label.m_bUseForPrint = TRUE;
        show(general("Many", number) + bytes);
        EXPECT_EQ(stock.m_nLabelCount, count) << number;
        if (!count)
            continue;
        // Place 12 is drawn and toggles; where place 13 would be the sheet stays bare.
        EXPECT_EQ(at(centre(11).x, centre(11).y), CLabelStockPreview::kPlaceUsed) << number;
        click(centre(11));
        EXPECT_EQ(used(), "111111111110") << number;
        const CPoint thirteen(centre(9).x, centre(9).y + (centre(9).y - centre(6).y));
        EXPECT_EQ(at(thirteen.x, thirteen.y), CLabelStockPreview::kWhite) << number;
        click(thirteen);
        EXPECT_EQ(used(), "111111111110") << number;
    }
}

TEST_F(PreviewTest, AFaceNotPrintedIsGreyAndIgnoresClicks)
{
    stock.m_bPrintThisFace = FALSE;
    show(general("One disc", 1) + place(1, "cd disc", "ellipse", 2000, 2000, 11700, 11700));
    EXPECT_EQ(at(150, 170), CLabelStockPreview::kSheetOff);
    EXPECT_EQ(at(ring(0).x, ring(0).y), CLabelStockPreview::kPlaceOff);
    click(ring(0));
    EXPECT_EQ(used(), "1");

    // Not interactive (the Select Label Stock dialog): white sheet and places either way,
    // and clicks change nothing, also on a face that is printed.
    dlg.m_preview.SetInteractive(FALSE);
    dlg.m_preview.Invalidate();
    EXPECT_EQ(at(150, 170), CLabelStockPreview::kWhite);
    EXPECT_EQ(at(ring(0).x, ring(0).y), CLabelStockPreview::kWhite);
    stock.m_bPrintThisFace = TRUE;
    click(ring(0));
    EXPECT_EQ(used(), "1");
}

TEST_F(PreviewTest, PlacesWithoutShapeGetRectanglesButNoOutlines)
{
    std::string bytes = general("Bare", 1) + place(1, "cd disc", "ellipse", 2000, 2000, 11700, 11700);
    bytes.replace(bytes.find("shape=ellipse"), 13, "");
    bytes.replace(bytes.find("hole.1.shape=ellipse"), 20, "");
    show(bytes);
    EXPECT_EQ(CRect(stock.m_labels[0].m_rcLabel), CRect(2000, 2000, 13700, 13700));
    for (int y = 20; y < 105; ++y)
        ASSERT_EQ(at(82, y), CLabelStockPreview::kWhite) << y;
    // An empty path: a bare white sheet, no places read.
    stock.m_nLabelCount = 0;
    dlg.m_preview.DrawStock(CString(), &stock);
    EXPECT_EQ(stock.m_nLabelCount, 0);
    EXPECT_EQ(at(100, 100), CLabelStockPreview::kWhite);
}
} // namespace
