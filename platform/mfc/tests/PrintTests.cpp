// The print flow to PDF printers: pages, ranges, Print Setup's printer and a cancelled
// dialog, checked with poppler's pdfinfo and pdftoppm.
#include "platform/mfc/afx.h"
#include "platform/mfc/mfctesting.h"
#include "testing/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Print jobs run against scripted dialog answers and write PDF files, which are then read back
// with command line tools. A test scripts its answers first, starts a job through a Job's
// callbacks or a CView, and compares the pages asked for with the pages in the file. The report's
// text gives page count and paper size, and a rendered picture shows whether the black mark of the
// right page is in its place. A tool that cannot start gives empty text, so the comparison after
// it fails.
std::string tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return p.readAllStandardOutput().toStdString();
}

// A field of pdfinfo's report, without the blanks around it.
std::string field(const std::string& report, const std::string& name)
{
    // The newline before and the colon after keep a name from matching inside another line or as
    // the start of a longer name. The caller puts a newline before the report so that its first
    // line can match too.
    const size_t at = report.find("\n" + name + ":");
    if (at == std::string::npos)
        return std::string();
    // The 2 skips the newline and the colon: for "Pages" found at 0 the search for the value
    // starts at 7.
    const size_t start = report.find_first_not_of(' ', at + name.size() + 2);
    return report.substr(start, report.find('\n', start) - start);
}

std::string pdfField(const std::string& pdf, const std::string& name)
{
    return field("\n" + tool("pdfinfo", { QString::fromStdString(pdf) }), name);
}

// Rectangles drawn per page, in millimetres from the printable area's top-left corner.
struct Mark {
    int left, top, right, bottom;
};
// Page n draws entry n - 1. The two do not overlap, so a page drawn in the wrong place in the
// order is noticed.
const Mark kMarks[] = { { 20, 20, 60, 40 }, { 100, 200, 150, 250 } };

// Records what a two-page job was asked to print. The callbacks from view() hold a pointer to this
// object, so it must outlive the job that uses them.
struct Job {
    std::vector<UINT> pagesPrinted;
    int offsetXmm = 0, offsetYmm = 0;
    bool ranged = false;

    mfc_print::PrintView view()
    {
        mfc_print::PrintView v;
        v.preparePrinting = [this](CPrintInfo* info) {
            info->SetMaxPage(2);
            // Without a range to test, the dialog is told to offer no page numbers. A ranged job
            // leaves the flag off so that the answer's pages can count.
            if (!ranged)
                info->m_pPD->m_pd.Flags |= PD_NOPAGENUMS;
            return mfc_print::DoPreparePrinting(nullptr, info);
        };
        v.prepareDC = [](CDC* dc, CPrintInfo*) { dc->SetMapMode(MM_HIMETRIC); };
        v.print = [this](CDC* dc, CPrintInfo* info) {
            pagesPrinted.push_back(info->m_nCurPage);
            const int dpi = dc->GetDeviceCaps(LOGPIXELSX);
            // Device pixels to whole millimetres, rounded down: 100 pixels at 600 dpi give 100 *
            // 254 / 600 = 42, then 4 mm. The marks are drawn from the printable area, but the
            // picture starts at the paper's edge, so the tests add this offset.
            offsetXmm = dc->GetDeviceCaps(PHYSICALOFFSETX) * 254 / dpi / 10;
            offsetYmm = dc->GetDeviceCaps(PHYSICALOFFSETY) * 254 / dpi / 10;
            const Mark& m = kMarks[info->m_nCurPage - 1];
            CBrush black;
            black.CreateSolidBrush(RGB(0, 0, 0));
            // MM_HIMETRIC counts hundredths of a millimetre with y upwards, so distances down the
            // page are negative: the first mark is (2000, -2000, 6000, -4000).
            CRect r(m.left * 100, -m.top * 100, m.right * 100, -m.bottom * 100);
            dc->FillRect(&r, &black);
        };
        return v;
    }
};

// The page's picture at 50.8 dots per inch: 2 pixels per millimetre.
QImage pageImage(const std::string& pdf, int page, const testing_support::TempDir& dir)
{
    const std::string prefix = dir.file("page" + std::to_string(page));
    // With -singlefile the tool writes prefix.png without a page number in the name, which is the
    // name loaded below.
    tool("pdftoppm",
        { "-r", "50.8", "-f", QString::number(page), "-l", QString::number(page), "-png", "-singlefile",
            QString::fromStdString(pdf), QString::fromStdString(prefix) });
    return QImage(QString::fromStdString(prefix + ".png"));
}

bool darkAt(const QImage& img, double xmm, double ymm)
{
    return qGray(img.pixel(int(xmm * 2), int(ymm * 2))) < 64;
}

class Printing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here also keeps the test body from running.
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty()
            || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
        // The printer chosen in Print Setup outlasts a job. Without the reset, Letter paper from
        // one test could reach another that expects A4.
        mfc_testing::resetApplicationPrinter();
    }
    void TearDown() override { mfc_testing::resetApplicationPrinter(); }
    testing_support::TempDir dir;
};

} // namespace

TEST_F(Printing, TwoPageJobMakesATwoPageA4Pdf)
{
    const std::string pdf = dir.file("job.pdf");
    mfc_testing::scriptPrintDialogs({ { true, pdf } });
    Job job;
    mfc_print::RunPrintJob(job.view(), nullptr, "Label", FALSE);

    EXPECT_EQ(job.pagesPrinted, (std::vector<UINT> { 1, 2 }));
    auto calls = mfc_testing::printDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].shown);
    EXPECT_TRUE(calls[0].flags & PD_NOPAGENUMS);
    EXPECT_EQ(calls[0].maxPage, 2);

    EXPECT_EQ(pdfField(pdf, "Pages"), "2");
    EXPECT_EQ(pdfField(pdf, "Page size"), "595 x 842 pts (A4)");

    for (int page : { 1, 2 }) {
        QImage img = pageImage(pdf, page, dir);
        ASSERT_FALSE(img.isNull()) << page;
        EXPECT_NEAR(img.width(), 420, 1); // 210 mm
        for (int k = 0; k < 2; ++k) {
            const Mark& m = kMarks[k];
            const double cx = job.offsetXmm + (m.left + m.right) / 2.0,
                         cy = job.offsetYmm + (m.top + m.bottom) / 2.0;
            // Both places are looked at on both pages: the page's own mark must be there and the
            // other page's must not.
            EXPECT_EQ(darkAt(img, cx, cy), k == page - 1) << "page " << page << " mark " << k;
            // The mark's corners, just inside and just outside.
            if (k == page - 1) {
                // The offset lost less than 1 mm in rounding, so probes 1 mm away still fall on
                // the right side. With a true offset of 4.23 mm the first mark's left edge is at
                // 24.23; the probes are at 25 and 23.
                EXPECT_TRUE(darkAt(img, job.offsetXmm + m.left + 1, job.offsetYmm + m.top + 1)) << page;
                EXPECT_FALSE(darkAt(img, job.offsetXmm + m.left - 1, job.offsetYmm + m.top - 1)) << page;
                EXPECT_FALSE(darkAt(img, job.offsetXmm + m.right + 1, job.offsetYmm + m.bottom + 1)) << page;
            }
        }
    }
}

TEST_F(Printing, RangesCancelAndThePrinterOfPrintSetup)
{
    // A cancelled dialog starts no job.
    const std::string none = dir.file("none.pdf");
    mfc_testing::scriptPrintDialogs({ { false, none } });
    Job cancelled;
    mfc_print::RunPrintJob(cancelled.view(), nullptr, "Label", FALSE);
    EXPECT_TRUE(cancelled.pagesPrinted.empty());
    EXPECT_FALSE(std::filesystem::exists(none));

    // Print Setup chooses Letter paper; the next job prints page 2 only, on Letter.
    const std::string second = dir.file("second.pdf");
    mfc_testing::PrintDialogAnswer setup;
    setup.paper = "Letter";
    mfc_testing::PrintDialogAnswer range { true, second, 2, 2 };
    // The answers are used in order: the first goes to Print Setup, the second to the job's own
    // dialog. Scripting also starts the list of calls afresh, so the cancelled dialog above is not
    // counted below.
    mfc_testing::scriptPrintDialogs({ setup, range });
    // The test can run with or without an application object; both ways lead to Print Setup.
    AfxGetApp() ? AfxGetApp()->OnFilePrintSetup() : mfc_print::PrintSetup(nullptr);
    Job ranged;
    ranged.ranged = true;
    mfc_print::RunPrintJob(ranged.view(), nullptr, "Label", FALSE);
    EXPECT_EQ(ranged.pagesPrinted, std::vector<UINT> { 2 });
    EXPECT_EQ(pdfField(second, "Pages"), "1");
    EXPECT_EQ(pdfField(second, "Page size"), "612 x 792 pts (letter)");
    auto calls = mfc_testing::printDialogCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].setup);
    EXPECT_FALSE(calls[1].setup);

    // A direct job takes the application's printer without a dialog.
    const std::string direct = dir.file("direct.pdf");
    // The answer is still needed, as it names the output file. The call is recorded too, but as
    // not shown.
    mfc_testing::scriptPrintDialogs({ { true, direct } });
    Job quick;
    mfc_print::RunPrintJob(quick.view(), nullptr, "Label", TRUE);
    EXPECT_EQ(quick.pagesPrinted, (std::vector<UINT> { 1, 2 }));
    ASSERT_EQ(mfc_testing::printDialogCalls().size(), 1u);
    EXPECT_FALSE(mfc_testing::printDialogCalls()[0].shown);
    EXPECT_EQ(pdfField(direct, "Page size"), "612 x 792 pts (letter)");
}

TEST_F(Printing, CopiesAPdfCannotMakeArePrintedCollatedAsChosen)
{
    const struct {
        int copies;
        bool collate;
        std::vector<UINT> pages;
    } cases[] = {
        { 3, true, { 1, 2, 1, 2, 1, 2 } },
        { 3, false, { 1, 1, 1, 2, 2, 2 } },
        { 1, true, { 1, 2 } },
    };
    for (const auto& c : cases) {
        const std::string pdf
            = dir.file("copies" + std::to_string(c.copies) + (c.collate ? "c" : "") + ".pdf");
        mfc_testing::PrintDialogAnswer answer { true, pdf };
        answer.copies = c.copies;
        answer.collate = c.collate;
        mfc_testing::scriptPrintDialogs({ answer });
        Job job;
        mfc_print::RunPrintJob(job.view(), nullptr, "Label", FALSE);
        EXPECT_EQ(job.pagesPrinted, c.pages) << c.copies << c.collate;
        // The file holds every copy, each page with its own mark.
        ASSERT_EQ(pdfField(pdf, "Pages"), std::to_string(c.pages.size())) << c.copies << c.collate;
        for (size_t i = 0; i < c.pages.size(); ++i) {
            const QImage img = pageImage(pdf, int(i + 1), dir);
            // Position in the file and page number differ once there are copies: uncollated, the
            // file's fourth page is page 2 and carries the second mark.
            const Mark& m = kMarks[c.pages[i] - 1];
            EXPECT_TRUE(darkAt(
                img, job.offsetXmm + (m.left + m.right) / 2.0, job.offsetYmm + (m.top + m.bottom) / 2.0))
                << c.copies << c.collate << " page " << i + 1;
        }
    }
}

namespace
{

// A view as programs write one: its page count in OnPreparePrinting, a page per OnPrint.
class TwoPageView : public CView
{
public:
    std::vector<UINT> printed;
    bool prepared = false;
    void OnDraw(CDC*) override { }
    BOOL OnPreparePrinting(CPrintInfo* info) override
    {
        info->SetMaxPage(2);
        info->m_pPD->m_pd.Flags |= PD_NOPAGENUMS;
        return DoPreparePrinting(info);
    }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override
    {
        // Stays true once a call came with print info and a printing DC. The info is tested first
        // because a view's DC is also prepared for the screen, with no info.
        prepared = prepared || (info && dc->IsPrinting());
        // OnPrint's rectangle relies on this mode; it is the first of kMarks in hundredths of a
        // millimetre.
        dc->SetMapMode(MM_HIMETRIC);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        printed.push_back(info->m_nCurPage);
        CBrush black;
        black.CreateSolidBrush(RGB(0, 0, 0));
        CRect r(2000, -2000, 6000, -4000);
        dc->FillRect(&r, &black);
    }
};

} // namespace

TEST_F(Printing, ViewsPrintThroughTheirPrintMembers)
{
    const std::string pdf = dir.file("view.pdf");
    mfc_testing::scriptPrintDialogs({ { true, pdf } });
    TwoPageView view;
    view.OnFilePrint();
    EXPECT_EQ(view.printed, (std::vector<UINT> { 1, 2 }));
    EXPECT_TRUE(view.prepared);
    EXPECT_EQ(pdfField(pdf, "Pages"), "2");
    EXPECT_TRUE(mfc_testing::printDialogCalls().at(0).flags & PD_NOPAGENUMS);

    // A refused dialog must end OnFilePrint before a page reaches OnPrint.
    mfc_testing::scriptPrintDialogs({ { false, dir.file("no.pdf") } });
    TwoPageView cancelled;
    cancelled.OnFilePrint();
    EXPECT_TRUE(cancelled.printed.empty());
}
