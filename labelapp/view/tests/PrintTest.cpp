// File Print: the Print dialog chooses the faces, the system print dialog the printer, and each
// printer page is one stock sheet; a declined Print dialog starts no job.
#include "labelapp/settings/AppSettings.h"
#include "labelapp/view/tests/ViewTesting.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/mfctesting.h"
#include "platform/mfc/print/PrintDialog.h"
#include "platform/mfc/print/PrintInfo.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Profile.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"
#include "testing/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>

namespace
{

class PrintCommand : public ViewTest
{
};

// Presses a button of the Print dialog once its modal loop runs.
void pressInPrintDialog(int id)
{
    QTimer::singleShot(0, [id] {
        HWND dialog = ::FindWindow(nullptr, "Print");
        ASSERT_NE(dialog, nullptr);
        ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    });
}

std::string run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}

TEST_F(PrintCommand, TheChosenFaceReachesThePrinterOneSheetAPage)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()
        || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
    theSettings.m_bPrintDisc = 1;
    theSettings.m_bPrintFrontInside = 0;
    theSettings.m_bPrintBack = 0;
    newDocument();
    doc()->m_pages[0].m_crBackground = RGB(255, 0, 0);

    // Declined: neither the system print dialog nor a job.
    mfc_testing::resetApplicationPrinter();
    testing_support::TempDir dir;
    const std::string pdf = dir.file("labels.pdf");
    mfc_testing::scriptPrintDialogs({ { true, pdf } });
    pressInPrintDialog(IDCANCEL);
    command(ID_FILE_PRINT);
    EXPECT_TRUE(mfc_testing::printDialogCalls().empty());

    pressInPrintDialog(IDOK);
    command(ID_FILE_PRINT);
    const auto calls = mfc_testing::printDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].flags & PD_NOPAGENUMS);
    EXPECT_EQ(calls[0].maxPage, 1);
    mfc_testing::resetApplicationPrinter();
    EXPECT_NE(run("pdfinfo", { QString::fromStdString(pdf) }).find("Pages:           1"), std::string::npos);

    // The disc page's red fill is on the sheet, inside the labels only.
    run("pdftoppm",
        { "-r", "30", "-png", "-singlefile", QString::fromStdString(pdf),
            QString::fromStdString(dir.file("sheet")) });
    const QImage sheet(QString::fromStdString(dir.file("sheet.png")));
    ASSERT_FALSE(sheet.isNull());
    int red = 0, white = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            const QRgb c = sheet.pixel(x, y);
            red += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
            white += qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
        }
    EXPECT_GT(red, sheet.width() * sheet.height() / 20);
    EXPECT_GT(white, sheet.width() * sheet.height() / 20);
}

// The colour of a sheet at (x, y) mm, rendered at 2 pixels a millimetre.
class Sheets
{
public:
    Sheets(const std::string& pdf, const testing_support::TempDir& dir)
        : pdf_(pdf)
        , dir_(dir)
    {
    }
    int count() const
    {
        const std::string report = run("pdfinfo", { QString::fromStdString(pdf_) });
        const size_t at = report.find("Pages:");
        return at == std::string::npos ? 0 : std::stoi(report.substr(at + 6));
    }
    QRgb at(int sheet, double xmm, double ymm)
    {
        QImage& image = images_[sheet];
        if (image.isNull()) {
            const std::string prefix = dir_.file("sheet" + std::to_string(sheet));
            run("pdftoppm",
                { "-r", "50.8", "-f", QString::number(sheet), "-l", QString::number(sheet), "-png",
                    "-singlefile", QString::fromStdString(pdf_), QString::fromStdString(prefix) });
            image = QImage(QString::fromStdString(prefix + ".png"));
        }
        return image.isNull() ? qRgb(1, 2, 3) : image.pixel(int(xmm * 2), int(ymm * 2));
    }

private:
    std::string pdf_;
    const testing_support::TempDir& dir_;
    std::map<int, QImage> images_;
};

bool near(QRgb c, COLORREF expected)
{
    return std::abs(qRed(c) - int(GetRValue(expected))) < 40
        && std::abs(qGreen(c) - int(GetGValue(expected))) < 40
        && std::abs(qBlue(c) - int(GetBValue(expected))) < 40;
}

constexpr COLORREF kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0), kWhite = RGB(255, 255, 255);

class PrintSheets : public PrintCommand
{
protected:
    void SetUp() override
    {
        PrintCommand::SetUp();
        for (size_t i = 0; i < std::size(kKept); ++i)
            saved_[i] = theSettings.*kKept[i];
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty()
            || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
        // The shipped plain-paper stocks: the disc at 45..165 x 30..150 mm with a 15 mm
        // hole, the back insert at 29.5..180.5 x 30..148 mm.
        theSettings.m_bPrintDisc = 1;
        theSettings.m_bPrintFrontInside = 0;
        theSettings.m_bPrintBack = 1;
        theSettings.m_nOffsetX = theSettings.m_nOffsetY = 0;
        theSettings.m_nExpandWidth = theSettings.m_nExpandHeight = 0;
        newDocument();
        doc()->m_pages[CLabelDocument::discPage].m_crBackground = kRed;
        doc()->m_pages[CLabelDocument::backPage].m_crBackground = kYellow;
        mfc_testing::resetApplicationPrinter();
    }
    void TearDown() override
    {
        mfc_testing::resetApplicationPrinter();
        for (size_t i = 0; i < std::size(kKept); ++i)
            theSettings.*kKept[i] = saved_[i];
        PrintCommand::TearDown();
    }
    // File Print with the Print dialog confirmed and the system dialog answered.
    void print(const mfc_testing::PrintDialogAnswer& answer)
    {
        mfc_testing::scriptPrintDialogs({ answer });
        pressInPrintDialog(IDOK);
        command(ID_FILE_PRINT);
    }

    // The settings these tests change, put back afterwards.
    static constexpr int CAppSettings::*kKept[] = { &CAppSettings::m_bPrintDisc,
        &CAppSettings::m_bPrintFrontInside, &CAppSettings::m_bPrintBack, &CAppSettings::m_nOffsetX,
        &CAppSettings::m_nOffsetY, &CAppSettings::m_nExpandWidth, &CAppSettings::m_nExpandHeight };
    int saved_[std::size(kKept)] = {};
    testing_support::TempDir dir;
};

} // namespace

TEST_F(PrintSheets, CopiesToAFileArePrintedCollatedAsChosen)
{
    for (bool collate : { true, false }) {
        const std::string pdf = dir.file(collate ? "collated.pdf" : "grouped.pdf");
        mfc_testing::PrintDialogAnswer answer { true, pdf };
        answer.copies = 3;
        answer.collate = collate;
        print(answer);
        Sheets sheets(pdf, dir);
        ASSERT_EQ(sheets.count(), 6) << collate;
        // Disc sheets are red around the hole, back sheets yellow there.
        const COLORREF expected[2][6] = { { kRed, kYellow, kRed, kYellow, kRed, kYellow },
            { kRed, kRed, kRed, kYellow, kYellow, kYellow } };
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(near(sheets.at(i + 1, 145, 90), expected[collate ? 0 : 1][i]))
                << (collate ? "collated" : "grouped") << " sheet " << i + 1;
    }
}

TEST_F(PrintSheets, DiscLabelsLeaveTheirHoleEmptyAsThePageShowsIt)
{
    const std::string pdf = dir.file("discs.pdf");
    print({ true, pdf });
    Sheets sheets(pdf, dir);
    ASSERT_EQ(sheets.count(), 2);
    // The disc's centre (105, 90) mm: paper within the 15 mm hole, the page just outside it.
    EXPECT_TRUE(near(sheets.at(1, 105, 90), kWhite));
    EXPECT_TRUE(near(sheets.at(1, 105 + 5, 90 - 5), kWhite));
    EXPECT_TRUE(near(sheets.at(1, 105 + 10, 90), kRed));
    EXPECT_TRUE(near(sheets.at(1, 105, 90 + 10), kRed));
    // The back page is whole.
    EXPECT_TRUE(near(sheets.at(2, 105, 90), kYellow));
}

TEST_F(PrintSheets, AnOffsetBeyondTheSheetsRangeInTheSettingsFilePrintsWithinIt)
{
    // A settings file written by hand: the offset comes in at the range's end, 100 mm.
    testing_support::TempDir folder;
    CAppSettings fromFile(folder.file("zelvane"));
    ASSERT_TRUE(WritePrivateProfileString("Print", "Offset_X", "30000000", fromFile.GetIniPath()));
    fromFile.Load();
    EXPECT_EQ(fromFile.m_nOffsetX, 100);
    theSettings.m_nOffsetX = fromFile.m_nOffsetX;
    theSettings.m_bPrintBack = 0;
    const std::string pdf = dir.file("moved.pdf");
    print({ true, pdf });
    Sheets sheets(pdf, dir);
    ASSERT_EQ(sheets.count(), 1);
    // The disc moved 100 mm left: its centre at (5, 90) mm, its right edge at 65 mm.
    EXPECT_TRUE(near(sheets.at(1, 30, 90), kRed));
    EXPECT_TRUE(near(sheets.at(1, 70, 90), kWhite));
    EXPECT_TRUE(near(sheets.at(1, 145, 90), kWhite));
}

TEST_F(PrintCommand, TheJobAsksForTheStocksPaperAndSaysWhenThePrinterHasOther)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
    theSettings.m_bPrintDisc = 1;
    theSettings.m_bPrintFrontInside = 0;
    theSettings.m_bPrintBack = 0;
    newDocument();
    ASSERT_EQ(doc()->m_stockDisc.m_nPaperWidth, 21000); // an A4 stock
    testing_support::TempDir dir;
    const std::string pdf = dir.file("labels.pdf");

    // Print Setup chose Letter for the application: the job still asks for the stock's A4.
    mfc_testing::resetApplicationPrinter();
    mfc_testing::PrintDialogAnswer setup;
    setup.paper = "Letter";
    mfc_testing::PrintDialogAnswer job;
    job.pdfPath = pdf;
    mfc_testing::scriptPrintDialogs({ setup, job });
    mfc_print::PrintSetup(nullptr);
    {
        platform::ScriptedMessageBoxes boxes;
        pressInPrintDialog(IDOK);
        command(ID_FILE_PRINT);
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
    }
    EXPECT_NE(run("pdfinfo", { QString::fromStdString(pdf) }).find("pts (A4)"), std::string::npos);

    // A printer with Letter paper only, or Letter picked in its dialog: said before
    // printing, with both papers; No prints nothing, Yes prints on the printer's paper.
    const struct {
        std::vector<std::string> papers;
        std::string picked;
        int answer;
    } cases[] = { { { "Letter" }, "", IDNO }, { {}, "Letter", IDNO }, { { "Letter" }, "", IDYES } };
    for (const auto& c : cases) {
        std::filesystem::remove(pdf);
        job.printerPapers = c.papers;
        job.printPaper = c.picked;
        mfc_testing::scriptPrintDialogs({ job });
        platform::ScriptedMessageBoxes boxes({ c.answer });
        pressInPrintDialog(IDOK);
        command(ID_FILE_PRINT);
        const auto shown = boxes.boxes();
        ASSERT_EQ(shown.size(), 1u) << c.picked;
        EXPECT_NE(shown[0].text.find("Letter / ANSI A paper (215.9 x 279.4 mm)"), std::string::npos)
            << shown[0].text;
        EXPECT_NE(shown[0].text.find("210.0 x 297.0 mm"), std::string::npos) << shown[0].text;
        EXPECT_NE(shown[0].text.find(std::string(doc()->m_stockDisc.m_strName)), std::string::npos);
        EXPECT_EQ(shown[0].type, UINT(MB_YESNO | MB_ICONWARNING));
        if (c.answer == IDNO)
            EXPECT_FALSE(std::filesystem::exists(pdf));
        else
            EXPECT_NE(
                run("pdfinfo", { QString::fromStdString(pdf) }).find("pts (letter)"), std::string::npos);
    }
    mfc_testing::resetApplicationPrinter();
}
