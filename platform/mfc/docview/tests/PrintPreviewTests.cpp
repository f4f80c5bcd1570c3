// Print preview from a view's ID_FILE_PRINT_PREVIEW: the job's loop drawn once into the
// preview, its pages on screen, navigation and zoom, Print that prints for real, and a
// preparation that ends the preview before it shows.
#include "platform/mfc/afx.h"
#include "platform/mfc/mfctesting.h"
#include "resource.h"
#include "testing/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::TempDir;

namespace
{

// The framework makes the view from its runtime class, so the tests hold no pointer to it; they
// watch and steer it through these two globals, which SetUp resets for each test.
std::vector<std::string> g_log; // the print members' calls, in order
bool g_refusePreparation = false;

// Page n has a black 20 x 40 mm mark 20 + 30 (n - 1) mm from the printable area's left edge.
constexpr int kPages = 3;
// Page 1 gives 20, page 2 gives 50 and page 3 gives 80. With marks 20 mm wide, 10 mm of white
// stays between the places of neighbouring marks, so a probe can tell whose mark it hit.
int markLeftMm(int page)
{
    return 20 + 30 * (page - 1);
}

} // namespace

class CPageDoc : public CDocument
{
    DECLARE_DYNCREATE(CPageDoc)
};
IMPLEMENT_DYNCREATE(CPageDoc, CDocument)

class CPageView : public CView
{
    DECLARE_DYNCREATE(CPageView)
public:
    // Whole millimetres, written by OnPrint on each page; the test adds them to turn
    // printable-area positions into paper positions.
    static inline int offsetXmm = 0, offsetYmm = 0; // the printer's physical offsets
    void OnDraw(CDC*) override { }
    // The log entry comes before the refusal, so a refused job still leaves a trace. With
    // g_refusePreparation set, DoPreparePrinting is not reached; otherwise its result decides
    // whether the job goes on.
    BOOL OnPreparePrinting(CPrintInfo* info) override
    {
        g_log.push_back(info->m_bPreview ? "prepare preview" : "prepare");
        if (g_refusePreparation)
            return FALSE;
        info->SetMaxPage(kPages);
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override
    {
        // The suffix needs both a device context that counts as printing and m_bPreview, so the
        // entry "begin preview" proves the two at once.
        g_log.push_back(std::string("begin") + (dc->IsPrinting() && info->m_bPreview ? " preview" : ""));
    }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override
    {
        CView::OnPrepareDC(dc, info);
        // `info` is null when the view prepares for the screen, and then the mapping mode is left
        // alone. MM_HIMETRIC counts in 0.01 mm.
        if (info)
            dc->SetMapMode(MM_HIMETRIC);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        const UINT page = info->m_nCurPage;
        g_log.push_back("page " + std::to_string(page) + (info->m_bPreview ? " preview" : ""));
        // Device pixels become millimetres in integers: at 600 dpi an offset of 100 pixels gives
        // 100 * 254 / 600 = 42 tenths, then 4 mm.
        const int dpi = dc->GetDeviceCaps(LOGPIXELSX);
        offsetXmm = dc->GetDeviceCaps(PHYSICALOFFSETX) * 254 / dpi / 10;
        offsetYmm = dc->GetDeviceCaps(PHYSICALOFFSETY) * 254 / dpi / 10;
        CBrush black;
        black.CreateSolidBrush(RGB(0, 0, 0));
        const int left = markLeftMm(int(page));
        // For page 2, left is 50, so the mark runs from 5000 to 7000 across and from 20 to 60 mm
        // down; the heights are negative because y grows upward in this mapping mode.
        CRect r(left * 100, -2000, (left + 20) * 100, -6000);
        dc->FillRect(&r, &black);
    }
    void OnEndPrinting(CDC*, CPrintInfo* info) override
    {
        g_log.push_back(info->m_bPreview ? "end preview" : "end");
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CPageView, CView)
BEGIN_MESSAGE_MAP(CPageView, CView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

class CPageFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CPageFrame)
};
IMPLEMENT_DYNCREATE(CPageFrame, CFrameWnd)

namespace
{

// Visibility is checked because a closed dialog can still exist among the top-level widgets.
QDialog* shownPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "mfcPrintPreview" && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// A failed ASSERT leaves only this helper, not its caller. The enabled check matters because
// QAction::trigger does nothing on a disabled action.
void trigger(QDialog* preview, const char* action)
{
    QAction* a = preview->findChild<QAction*>(action);
    ASSERT_TRUE(a) << action;
    ASSERT_TRUE(a->isEnabled()) << action;
    a->trigger();
}

bool white(QRgb p)
{
    return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245;
}

// The page's bounds in a picture of the preview: the white run through its middle.
QRect pageIn(const QImage& img)
{
    // Gives the first and last white index, or -1 and -1 when there is none. Darker pixels between
    // the two go unnoticed.
    auto run = [&](int length, const std::function<QRgb(int)>& at) {
        int first = -1, last = -1;
        for (int i = 0; i < length; ++i)
            if (white(at(i))) {
                if (first < 0)
                    first = i;
                last = i;
            }
        return std::make_pair(first, last);
    };
    // The row lies in the lower half of the picture, away from the marks near the page's top; the
    // column then runs through the middle of the page, to the right of page 1's mark.
    const auto [left, right] = run(img.width(), [&](int x) { return img.pixel(x, img.height() * 3 / 5); });
    const int column = left + (right - left) / 2;
    const auto [top, bottom] = run(img.height(), [&](int y) { return img.pixel(column, y); });
    // Both corners are inclusive, so the width is right - left + 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

class PrintPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log.clear();
        g_refusePreparation = false;
        mfc_testing::resetApplicationPrinter();
        tmpl = new CSingleDocTemplate(
            IDR_NOTE, RUNTIME_CLASS(CPageDoc), RUNTIME_CLASS(CPageFrame), RUNTIME_CLASS(CPageView));
        app.AddDocTemplate(tmpl);
        app.OnFileNew();
        ASSERT_TRUE(app.m_pMainWnd);
    }
    void TearDown() override
    {
        if (CWnd* f = app.m_pMainWnd)
            f->DestroyWindow();
        // Events posted by the closing windows are handled while the application object still
        // exists.
        QCoreApplication::processEvents();
        mfc_testing::resetApplicationPrinter();
    }
    // Sends the preview command through the frame; `whileShown` runs on the preview shown.
    void preview(const std::function<void(QDialog*)>& whileShown)
    {
        // The zero timer fires once an event loop runs, and the modal preview runs one inside
        // SendMessage. So the timer is started before the command, and the callback works while
        // that call is still in progress.
        bool seen = false;
        QTimer timer; // dies with the call when no preview came
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (QDialog* p = shownPreview()) {
                seen = true;
                whileShown(p);
                // Ends the modal loop when the callback left the preview open, also after a failed
                // ASSERT, which returns from the callback alone.
                if (p->isVisible())
                    p->reject();
            }
        });
        timer.start(0);
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
        previewShown = seen;
    }

    CWinApp app;
    CSingleDocTemplate* tmpl = nullptr;
    TempDir dir;
    bool previewShown = false;
};

} // namespace

TEST_F(PrintPreview, ShowsThePagesOfTheJobLoopWithoutPrinting)
{
    // The preview takes the application's printer without a dialog; nothing reaches it.
    const std::string unused = dir.file("preview.pdf");
    mfc_testing::scriptPrintDialogs({ { true, unused } });
    preview([&](QDialog* p) {
        auto* pages = p->findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->pageCount(), kPages);
        EXPECT_EQ(pages->currentPage(), 1);
        QAction* prev = p->findChild<QAction*>("prevPage");
        EXPECT_FALSE(prev->isEnabled());

        // The first page as drawn on screen: its mark where the job put it, no other page's.
        p->resize(600, 800);
        // Lets the new size be laid out before the picture is taken.
        QApplication::processEvents();
        const QImage shot = pages->grab().toImage();
        const QRect page = pageIn(shot);
        ASSERT_GT(page.width(), 100);
        EXPECT_NEAR(double(page.height()) / page.width(), 297.0 / 210.0, 0.03);
        // Takes millimetres from the corner of an A4 sheet. On a page 420 pixels wide, x = 30
        // lands 30 * 420 / 210 = 60 pixels from its left edge.
        auto dark = [&](double xmm, double ymm) {
            const QRgb c = shot.pixel(
                page.left() + int(xmm * page.width() / 210.0), page.top() + int(ymm * page.height() / 297.0));
            return qGray(c) < 80;
        };
        const double ox = CPageView::offsetXmm, oy = CPageView::offsetYmm;
        // Without the offsets, the first probe is at 30, 40, inside page 1's mark of 20 to 40 by
        // 20 to 60. The others lie 5 mm left of it, at 60 where only page 2 is black, and 10 mm
        // below it.
        EXPECT_TRUE(dark(ox + markLeftMm(1) + 10, oy + 40));
        EXPECT_FALSE(dark(ox + markLeftMm(1) - 5, oy + 40));
        EXPECT_FALSE(dark(ox + markLeftMm(2) + 10, oy + 40));
        EXPECT_FALSE(dark(ox + markLeftMm(1) + 10, oy + 70));

        trigger(p, "nextPage");
        trigger(p, "nextPage");
        EXPECT_EQ(pages->currentPage(), 3);
        EXPECT_FALSE(p->findChild<QAction*>("nextPage")->isEnabled());
        trigger(p, "prevPage");
        EXPECT_EQ(pages->currentPage(), 2);

        const qreal fitted = pages->zoomFactor();
        trigger(p, "zoomIn");
        EXPECT_GT(pages->zoomFactor(), fitted);
        trigger(p, "zoomOut");
        EXPECT_NEAR(pages->zoomFactor(), fitted, 1e-6);
        trigger(p, "twoPage");
        EXPECT_EQ(pages->viewMode(), QPrintPreviewWidget::FacingPagesView);
        // The action's text names the view that the next click brings.
        EXPECT_EQ(p->findChild<QAction*>("twoPage")->text(), QString("&One Page"));
        trigger(p, "close");
        EXPECT_FALSE(p->isVisible());
    });
    EXPECT_TRUE(previewShown);
    // The loop of a job, run once with m_bPreview set.
    EXPECT_EQ(g_log,
        (std::vector<std::string> { "prepare preview", "begin preview", "page 1 preview", "page 2 preview",
            "page 3 preview", "end preview" }));
    // The preview asked for its printer once, and that request was answered without showing a
    // dialog.
    ASSERT_EQ(mfc_testing::printDialogCalls().size(), 1u);
    EXPECT_FALSE(mfc_testing::printDialogCalls()[0].shown);
    EXPECT_FALSE(std::filesystem::exists(unused));
}

TEST_F(PrintPreview, PrintClosesThePreviewAndRunsTheViewsPrintCommand)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
    const std::string printed = dir.file("printed.pdf");
    // The first answer serves the preview, the second the real job that follows it.
    mfc_testing::scriptPrintDialogs({ { true, dir.file("preview.pdf") }, { true, printed } });
    preview([](QDialog* p) { trigger(p, "print"); });
    EXPECT_TRUE(previewShown);
    // "end preview" before the second "prepare" shows that the preview's job is finished when the
    // real one starts.
    EXPECT_EQ(g_log,
        (std::vector<std::string> { "prepare preview", "begin preview", "page 1 preview", "page 2 preview",
            "page 3 preview", "end preview", "prepare", "begin", "page 1", "page 2", "page 3", "end" }));
    auto calls = mfc_testing::printDialogCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].shown); // the normal flow, with its dialog
    QProcess info;
    info.start("pdfinfo", { QString::fromStdString(printed) });
    info.waitForFinished(30000);
    // The line ends on both sides keep a count such as 30 from matching.
    EXPECT_TRUE(QString(info.readAllStandardOutput()).contains(QRegularExpression("\\nPages: +3\\n")));
}

TEST_F(PrintPreview, CancelledPreparationShowsNothing)
{
    // Refused by the view, or no printer to be had.
    for (bool refuse : { true, false }) {
        // Both passes share one fixture, so the first pass's entry has to go. Either way the job
        // stops after preparation, with neither a begin nor an end.
        g_log.clear();
        g_refusePreparation = refuse;
        mfc_testing::scriptPrintDialogs({ { false, dir.file("none.pdf") } });
        preview([](QDialog*) {});
        EXPECT_FALSE(previewShown) << refuse;
        EXPECT_EQ(g_log, std::vector<std::string> { "prepare preview" }) << refuse;
    }
}
