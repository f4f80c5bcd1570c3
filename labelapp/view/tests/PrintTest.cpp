// File Print: the Print dialog chooses the faces, the system print dialog the printer, and each
// printer page is one stock sheet; a declined Print dialog starts no job.
#include "labelapp/settings/AppSettings.h"
#include "labelapp/view/tests/ViewTesting.h"
#include "platform/mfc/mfctesting.h"
#include "resources/zelvane/resource.h"
#include "testing/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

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

} // namespace
