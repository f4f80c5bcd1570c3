// The Print dialog: settings copied into the stocks, checks and tabs reaching the right
// stock, and the chosen faces and labels reaching a PDF printer through the print flow.
#include "DialogScript.h"
#include "labelapp/printdlg/PrintLabelDlg.h"
#include "labelapp/settings/AppSettings.h"
#include "labeldoc/print/LabelPrinting.h"
#include "platform/mfc/mfctesting.h"
#include "resources/zelvane/resource.h"
#include "testing/TempDir.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace printdlg_test;

namespace
{
// The dialog gets pointers to doc's stocks, so its changes are read from doc. doc is declared
// first and therefore outlives dlg.
class PrintDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        theSettings.m_bPrintDisc = 1;
        // Front/inside is off while the other two are on, so its flag can be told from theirs.
        theSettings.m_bPrintFrontInside = 0;
        theSettings.m_bPrintBack = 1;
        theSettings.m_bPrintBorder = 0;
        for (CLabelStock* s : { &doc.m_stockDisc, &doc.m_stockFrontInside, &doc.m_stockBack }) {
            // Both flags start as the opposite of what opening the dialog must leave, so a stock
            // the dialog passed over would show.
            s->m_bPrinted = TRUE;
            s->m_bPrintBorder = TRUE;
        }
        attach(dlg);
    }

    void attach(CPrintLabelDlg& d)
    {
        d.m_pDiscStock = &doc.m_stockDisc;
        d.m_pFrontInsideStock = &doc.m_stockFrontInside;
        d.m_pBackStock = &doc.m_stockBack;
    }
    // SetCurSel raises no TCN_SELCHANGE, so the notification is built by hand. The header lives on
    // this stack frame, so it must be sent and not posted.
    void selectTab(CPrintLabelDlg& d, int tab)
    {
        d.m_tabs.SetCurSel(tab);
        NMHDR header { d.m_tabs.m_hWnd, IDC_PRINTDLG_TABS, (UINT)TCN_SELCHANGE };
        d.SendMessage(WM_NOTIFY, IDC_PRINTDLG_TABS, (LPARAM)&header);
    }
    bool checked(int id) { return dlg.IsDlgButtonChecked(id) == BST_CHECKED; }

    CLabelDocument doc;
    Scripted<CPrintLabelDlg> dlg;
};

TEST_F(PrintDlgTest, OpensWithTheSettingsInChecksAndStocks)
{
    ASSERT_TRUE(dlg.Create(IDD_PRINT_LABEL));
    EXPECT_TRUE(checked(IDC_PRINTDLG_DISC));
    EXPECT_FALSE(checked(IDC_PRINTDLG_FRONT_INSIDE));
    EXPECT_TRUE(checked(IDC_PRINTDLG_BACK));
    EXPECT_FALSE(checked(IDC_PRINTDLG_BORDER));
    EXPECT_FALSE(dlg.GetDlgItem(IDC_PRINTDLG_FOLD_LINES)->IsWindowVisible());
    EXPECT_TRUE(doc.m_stockDisc.m_bPrintThisFace);
    EXPECT_FALSE(doc.m_stockFrontInside.m_bPrintThisFace);
    EXPECT_TRUE(doc.m_stockBack.m_bPrintThisFace);
    for (const CLabelStock* s : { &doc.m_stockDisc, &doc.m_stockFrontInside, &doc.m_stockBack }) {
        EXPECT_FALSE(s->m_bPrintBorder);
        EXPECT_FALSE(s->m_bPrinted);
    }
    EXPECT_EQ(dlg.m_tabs.GetItemCount(), 3);
    CString name;
    dlg.GetDlgItemText(IDC_PRINTDLG_STOCK_NAME, name);
    EXPECT_EQ(name, doc.m_stockDisc.m_strName);
    dlg.DestroyWindow();
}

TEST_F(PrintDlgTest, ChecksReachTheStockOfTheirTab)
{
    ASSERT_TRUE(dlg.Create(IDD_PRINT_LABEL));
    dlg.ShowWindow(SW_SHOW);
    selectTab(dlg, 2);
    CString name;
    dlg.GetDlgItemText(IDC_PRINTDLG_STOCK_NAME, name);
    EXPECT_EQ(name, doc.m_stockBack.m_strName);
    // The border check belongs to the stock of the selected tab, here the back; the other two must
    // keep their FALSE.
    dlg.check(IDC_PRINTDLG_BORDER, true);
    EXPECT_TRUE(doc.m_stockBack.m_bPrintBorder);
    EXPECT_FALSE(doc.m_stockDisc.m_bPrintBorder);
    EXPECT_FALSE(doc.m_stockFrontInside.m_bPrintBorder);
    selectTab(dlg, 0);
    EXPECT_FALSE(checked(IDC_PRINTDLG_BORDER)); // the disc stock's own flag
    // Back again, the check is set from the stock's flag, so the stock and not the check box keeps
    // the state between tabs.
    selectTab(dlg, 2);
    EXPECT_TRUE(checked(IDC_PRINTDLG_BORDER));

    // The front/inside face switched off shows a grey sheet on its tab, then white again.
    selectTab(dlg, 1);
    CRect client;
    dlg.m_preview.GetClientRect(&client);
    // A point near the sheet's lower edge. The preview leaves 12 pixels below a sheet of full
    // height: at 200 pixels high the last sheet row is 187, and this point is on row 186.
    const CPoint middle(client.CenterPoint().x, client.bottom - 14);
    EXPECT_EQ(pixel(&dlg.m_preview, middle.x, middle.y), CLabelStockPreview::kSheetOff);
    dlg.check(IDC_PRINTDLG_FRONT_INSIDE, true);
    EXPECT_TRUE(doc.m_stockFrontInside.m_bPrintThisFace);
    EXPECT_EQ(pixel(&dlg.m_preview, middle.x, middle.y), CLabelStockPreview::kWhite);
    // The front/inside tab is still selected: a face's check acts on its own stock whichever tab
    // is showing, unlike the border check.
    dlg.check(IDC_PRINTDLG_DISC, false);
    EXPECT_FALSE(doc.m_stockDisc.m_bPrintThisFace);
    dlg.DestroyWindow();
}

// Waits up to 60 seconds and returns the standard output. A program that does not start gives an
// empty string, which the caller's search then fails to match.
std::string run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}

TEST_F(PrintDlgTest, ChosenFacesAndLabelsReachThePrinter)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()
        || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
    StockDefaults defaults;
    // A stock with two places, so one can be switched off while the other still prints.
    defaults.disc = "disc\\two labels, standard hole (A4).ini";
    CLabelDocument twoDiscs(defaults);
    // A red background makes a printed disc differ from bare paper at a single pixel.
    for (int i = 0; i < 4; ++i)
        twoDiscs.m_pages[i].m_crBackground = RGB(255, 0, 0);
    // The fixture turned this face off. It is on here so that clearing its check in the script is
    // a real change.
    theSettings.m_bPrintFrontInside = 1;

    // Back off, the second disc label off; "Next".
    Scripted<CPrintLabelDlg> print;
    print.m_pDiscStock = &twoDiscs.m_stockDisc;
    print.m_pFrontInsideStock = &twoDiscs.m_stockFrontInside;
    print.m_pBackStock = &twoDiscs.m_stockBack;
    print.script = [](Scripted<CPrintLabelDlg>& d) {
        d.check(IDC_PRINTDLG_BACK, false);
        d.check(IDC_PRINTDLG_FRONT_INSIDE, false);
        // The script never changes tabs, so the preview still shows the disc stock and its places
        // have current rectangles. Place 1 is the second disc; the button press alone toggles it,
        // without a release.
        const CPoint second = CRect(d.m_pDiscStock->m_labels[1].m_rcPreview).TopLeft() + CPoint(6, 20);
        d.m_preview.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.x, second.y));
        d.press(IDOK);
    };
    ASSERT_EQ(print.DoModal(), IDOK);
    // Stops the test if the stock was not read with both places, before the two flags are
    // compared.
    ASSERT_EQ(twoDiscs.m_stockDisc.m_nLabelCount, 2);
    EXPECT_TRUE(twoDiscs.m_stockDisc.m_labels[0].m_bUseForPrint);
    EXPECT_FALSE(twoDiscs.m_stockDisc.m_labels[1].m_bUseForPrint);

    testing_support::TempDir dir;
    const std::string pdf = dir.file("job.pdf");
    mfc_testing::resetApplicationPrinter();
    mfc_testing::scriptPrintDialogs({ { true, pdf } });
    mfc_print::PrintView view;
    view.preparePrinting = [&](CPrintInfo* info) {
        // The page count follows from the faces left on. With none the job is refused here, before
        // any print dialog is asked for.
        const UINT pages = PrintJobPages(twoDiscs);
        if (!pages)
            return FALSE;
        // Set before DoPreparePrinting, which uses the page range for the print dialog.
        info->SetMaxPage(pages);
        return mfc_print::DoPreparePrinting(nullptr, info);
    };
    view.print = [&](CDC* dc, CPrintInfo* info) {
        PrintLabelSheet(dc, info->m_nCurPage, twoDiscs, PrintAlignment());
    };
    mfc_print::RunPrintJob(view, nullptr, "Labels", FALSE);
    mfc_testing::resetApplicationPrinter();
    // Front/inside and back are off, so only the disc sheet is left. The spaces match the column
    // layout of pdfinfo's output.
    EXPECT_NE(run("pdfinfo", { QString::fromStdString(pdf) }).find("Pages:           1"), std::string::npos);

    // 10 pixels a millimetre: the first disc (centre 105, 80 mm) red, the second (105, 217) not.
    run("pdftoppm",
        { "-r", "254", "-png", "-singlefile", QString::fromStdString(pdf),
            QString::fromStdString(dir.file("sheet")) });
    // With -singlefile pdftoppm adds no page number to the name, so the file is sheet.png.
    const QImage sheet(QString::fromStdString(dir.file("sheet.png")));
    ASSERT_FALSE(sheet.isNull());
    // Pixel 600, 750 is 60, 75 mm: 45 mm left of the first centre and 5 mm above it, so about 45
    // mm out, on the disc and well clear of its hole. Pixel 600, 2120 has the same offset from the
    // second centre.
    const QRgb first = sheet.pixel(600, 750), second = sheet.pixel(600, 2120);
    EXPECT_GT(qRed(first), 200);
    EXPECT_LT(qGreen(first), 60);
    // Green tells the two apart: it is near 0 on the red background and 255 on white paper, while
    // red is high on both.
    EXPECT_GT(qGreen(second), 200);
}
} // namespace
