// The Select Label Stock dialog over the shipped stock folders: the lists, the current
// stock's item, a choice reaching the document's stock, OK making it the default.
#include "labelapp/printdlg/LabelStockDlg.h"
#include "DialogScript.h"
#include "labelapp/settings/AppSettings.h"
#include "labeldoc/document/LabelDocument.h"
#include "resources/zelvane/resource.h"

#include <gtest/gtest.h>

using namespace printdlg_test;

namespace
{
// The dialog works through pointers to doc's own stocks, so a test reads the effect of a choice
// straight from doc. As doc is declared before dlg it is destroyed after it, and the pointers stay
// good for the dialog's whole life.
class LabelStockDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        theSettings.m_strBackStock = "unchanged";
        dlg.m_pDiscStock = &doc.m_stockDisc;
        dlg.m_pFrontInsideStock = &doc.m_stockFrontInside;
        dlg.m_pBackStock = &doc.m_stockBack;
    }

    static std::vector<std::string> items(CListBox& list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetText(i, text);
            texts.push_back((LPCTSTR)text);
        }
        return texts;
    }
    // SetCurSel does not raise LBN_SELCHANGE itself, so the notification is sent by hand. It is
    // sent, not posted, so the handler has finished when this returns.
    static void select(Scripted<CLabelStockDlg>& d, CListBox& list, int id, int item)
    {
        list.SetCurSel(item);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), (LPARAM)list.m_hWnd);
    }
    // Picks the item of the back page whose stock is not the document's; its path.
    static CString chooseOtherBack(Scripted<CLabelStockDlg>& d)
    {
        // Item 2 is "Back". The switch has to come first, because it puts the back stocks into the
        // list read below.
        select(d, d.m_pageList, IDC_STOCKDLG_PAGES, 2);
        // With item 0 current this takes 1; with any other, or none (-1), it takes 0.
        const int other = d.m_stockList.GetCurSel() == 0 ? 1 : 0;
        select(d, d.m_stockList, IDC_STOCKDLG_STOCKS, other);
        return *static_cast<CString*>(d.m_stockList.GetItemDataPtr(other));
    }

    CLabelDocument doc;
    Scripted<CLabelStockDlg> dlg;
};

TEST_F(LabelStockDlgTest, OpensOnTheDiscPageWithTheCurrentStockSelected)
{
    // Kept from before Create, to show below that merely opening the dialog leaves the stock's
    // path alone.
    const CString discPath = doc.m_stockDisc.m_strPath;
    ASSERT_FALSE(discPath.IsEmpty());
    ASSERT_TRUE(dlg.Create(IDD_LABEL_STOCK));
    EXPECT_EQ(items(dlg.m_pageList), (std::vector<std::string> { "Disc", "Front/Inside", "Back" }));
    EXPECT_EQ(dlg.m_pageList.GetCurSel(), 0);
    const std::vector<std::string> discs = items(dlg.m_stockList);
    EXPECT_EQ(discs.size(), 6u);
    EXPECT_TRUE(std::is_sorted(discs.begin(), discs.end()));
    // An assertion that stops the test, as -1 turned into a size_t would index far outside discs.
    ASSERT_GE(dlg.m_stockList.GetCurSel(), 0);
    EXPECT_EQ(discs[size_t(dlg.m_stockList.GetCurSel())], std::string((LPCTSTR)doc.m_stockDisc.m_strName));
    EXPECT_EQ(doc.m_stockDisc.m_strPath, discPath);
    // All three stocks were drawn: their places have preview rectangles.
    for (const CLabelStock* s : { &doc.m_stockDisc, &doc.m_stockFrontInside, &doc.m_stockBack })
        EXPECT_FALSE(CRect(s->m_labels[0].m_rcPreview).IsRectEmpty());
    EXPECT_FALSE(dlg.m_previewDisc.IsInteractive());

    // A stock path of another program folder matches no item: nothing selected, stock kept.
    select(dlg, dlg.m_pageList, IDC_STOCKDLG_PAGES, 1);
    EXPECT_EQ(items(dlg.m_stockList).size(), 3u);
    EXPECT_GE(dlg.m_stockList.GetCurSel(), 0);
    doc.m_stockBack.m_strPath = "/elsewhere/label stock/back/Plain Paper(A4).ini";
    select(dlg, dlg.m_pageList, IDC_STOCKDLG_PAGES, 2);
    EXPECT_EQ(dlg.m_stockList.GetCurSel(), -1);
    EXPECT_EQ(doc.m_stockBack.m_strPath, CString("/elsewhere/label stock/back/Plain Paper(A4).ini"));
    // A stock that could not be read (no path) takes the first item.
    doc.m_stockFrontInside.m_strPath.Empty();
    select(dlg, dlg.m_pageList, IDC_STOCKDLG_PAGES, 1);
    EXPECT_EQ(dlg.m_stockList.GetCurSel(), 0);
    // Taking the first item also gives the stock that item's path, so the document does not stay
    // without one.
    EXPECT_EQ(doc.m_stockFrontInside.m_strPath, *static_cast<CString*>(dlg.m_stockList.GetItemDataPtr(0)));
    dlg.DestroyWindow();
}

TEST_F(LabelStockDlgTest, AChoiceChangesTheStockAndOkMakesItTheDefault)
{
    // Each button gets a new document and dialog, so the choice made in the OK pass cannot pass
    // for one made in the Cancel pass.
    for (const int button : { IDOK, IDCANCEL }) {
        theSettings.m_strBackStock = "unchanged";
        CLabelDocument fresh;
        Scripted<CLabelStockDlg> d;
        d.m_pDiscStock = &fresh.m_stockDisc;
        d.m_pFrontInsideStock = &fresh.m_stockFrontInside;
        d.m_pBackStock = &fresh.m_stockBack;
        CString chosen;
        // DoModal returns only after a button is pressed, so the choice and the press are made
        // from the script.
        d.script = [&](Scripted<CLabelStockDlg>& self) {
            chosen = chooseOtherBack(self);
            self.press(button);
        };
        ASSERT_EQ(d.DoModal(), button);
        ASSERT_FALSE(chosen.IsEmpty());
        // Expected for both buttons: the choice is written to the stock at once and Cancel does
        // not take it back. Only the default in the settings depends on the button.
        EXPECT_EQ(fresh.m_stockBack.m_strPath, chosen) << button;
        EXPECT_NE(fresh.m_stockBack.m_strName, doc.m_stockBack.m_strName) << button;
        EXPECT_EQ(theSettings.m_strBackStock, button == IDOK ? chosen : CString("unchanged")) << button;
        // OK stores the disc path too, although only the back was changed. It is checked in this
        // pass alone, since the loop resets only the back setting.
        if (button == IDOK) {
            EXPECT_EQ(theSettings.m_strDiscStock, fresh.m_stockDisc.m_strPath);
        }
    }
}
} // namespace
