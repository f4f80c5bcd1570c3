// Faces printed on their label stocks through the print flow to PDF printers, checked with
// poppler: pdfinfo for the sheets, pdftoppm pixels at 0.1 mm for where labels, pictures,
// alignment, texts and outlines land.
#include "labeldoc/print/LabelPrinting.h"
#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/Text.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/gdi/GdiTesting.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/MessageBox.h"
#include "testing/PdfPictures.h"
#include "testing/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}

StockDefaults stocks()
{
    StockDefaults d;
    d.disc = "disc\\two labels, standard hole (A4).ini";
    return d;
}

constexpr COLORREF kDisc = RGB(255, 0, 0), kFront = RGB(0, 0, 255), kInside = RGB(0, 160, 0),
                   kBack = RGB(255, 255, 0);

// A sheet's picture at 254 dots per inch: 10 pixels per millimetre.
struct Sheet {
    QImage image;
    QRgb at(double xmm, double ymm) const { return image.pixel(int(xmm * 10), int(ymm * 10)); }
    bool is(double xmm, double ymm, COLORREF c) const
    {
        const QRgb p = at(xmm, ymm);
        return std::abs(qRed(p) - GetRValue(c)) < 40 && std::abs(qGreen(p) - GetGValue(c)) < 40
            && std::abs(qBlue(p) - GetBValue(c)) < 40;
    }
};

class LabelPrinting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty()
            || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
        mfc_testing::resetApplicationPrinter();
        const COLORREF colours[4] = { kDisc, kFront, kInside, kBack };
        for (int i = 0; i < 4; ++i)
            doc.m_pages[i].m_crBackground = colours[i];
    }
    void TearDown() override { mfc_testing::resetApplicationPrinter(); }

    // Runs a job as the view does; the sheets printed.
    int print(const PrintAlignment& alignment = PrintAlignment(), int resolution = 300)
    {
        const std::string pdf = dir.file("job.pdf");
        mfc_testing::PrintDialogAnswer answer;
        answer.pdfPath = pdf;
        answer.resolution = resolution;
        mfc_testing::scriptPrintDialogs({ answer });
        mfc_print::PrintView view;
        view.preparePrinting = [this](CPrintInfo* info) {
            const UINT pages = PrintJobPages(doc);
            if (!pages)
                return FALSE;
            info->SetMaxPage(pages);
            info->m_pPD->m_pd.Flags |= PD_NOPAGENUMS;
            return mfc_print::DoPreparePrinting(nullptr, info);
        };
        view.print = [this, alignment](CDC* dc, CPrintInfo* info) {
            PrintLabelSheet(dc, info->m_nCurPage, doc, alignment);
            EXPECT_EQ(g_pPrintClipRgn, nullptr);
        };
        mfc_print::RunPrintJob(view, nullptr, "Labels", FALSE);
        const std::string report = tool("pdfinfo", { QString::fromStdString(pdf) });
        EXPECT_NE(report.find("pts (A4)"), std::string::npos) << report;
        const size_t at = report.find("Pages:");
        return at == std::string::npos ? 0 : std::stoi(report.substr(at + 6));
    }

    Sheet sheet(int page)
    {
        const std::string prefix = dir.file("sheet" + std::to_string(page));
        tool("pdftoppm",
            { "-r", "254", "-f", QString::number(page), "-l", QString::number(page), "-png", "-singlefile",
                QString::fromStdString(dir.file("job.pdf")), QString::fromStdString(prefix) });
        return Sheet { QImage(QString::fromStdString(prefix + ".png")) };
    }

    testing_support::TempDir dir;
    CLabelDocument doc { stocks() };
};
} // namespace

TEST_F(LabelPrinting, SheetsFollowTheChosenFacesAndSharedStocks)
{
    const CString backName = doc.m_stockBack.m_strName;
    const struct {
        bool disc, frontInside, back, sameName;
        UINT pages;
    } cases[] = {
        { true, true, true, false, 3 },
        { true, true, true, true, 2 },
        { false, true, true, true, 1 },
        { true, false, true, true, 2 },
        { true, false, false, false, 1 },
    };
    for (const auto& c : cases) {
        doc.m_stockDisc.m_bPrintThisFace = c.disc;
        doc.m_stockFrontInside.m_bPrintThisFace = c.frontInside;
        doc.m_stockBack.m_bPrintThisFace = c.back;
        doc.m_stockBack.m_strName = c.sameName ? doc.m_stockFrontInside.m_strName : backName;
        EXPECT_EQ(PrintJobPages(doc), c.pages) << c.disc << c.frontInside << c.back << c.sameName;
    }

    // Front/inside and back on one sheet: the second sheet carries all three pages.
    doc.m_stockDisc.m_bPrintThisFace = TRUE;
    doc.m_stockFrontInside.m_bPrintThisFace = TRUE;
    doc.m_stockBack.m_bPrintThisFace = TRUE;
    doc.m_stockBack.m_strName = doc.m_stockFrontInside.m_strName;
    ASSERT_EQ(print(), 2);
    const Sheet discs = sheet(1);
    // Two disc labels, each an ellipse: the page inside, paper at the box's corners and in
    // the 41 mm hole, as the page shows it.
    EXPECT_TRUE(discs.is(60, 75, kDisc));
    EXPECT_TRUE(discs.is(105, 217 - 35, kDisc));
    for (double centre : { 80.0, 217.0 }) {
        EXPECT_TRUE(discs.is(105, centre, RGB(255, 255, 255))) << centre;
        EXPECT_TRUE(discs.is(105 + 19, centre, RGB(255, 255, 255))) << centre;
        EXPECT_TRUE(discs.is(105 + 22, centre, kDisc)) << centre;
    }
    EXPECT_TRUE(discs.is(48, 23, RGB(255, 255, 255)));
    EXPECT_TRUE(discs.is(162, 136, RGB(255, 255, 255)));
    const Sheet shared = sheet(2);
    EXPECT_TRUE(shared.is(100, 25, kFront));
    EXPECT_TRUE(shared.is(100, 210, kInside));
    // The back page lies over the front's place on the same sheet.
    EXPECT_TRUE(shared.is(35, 35, kBack));
    EXPECT_TRUE(shared.is(20, 80, RGB(255, 255, 255)));
}

TEST_F(LabelPrinting, NothingToPrintSaysSoAndStartsNoJob)
{
    doc.m_stockDisc.m_bPrintThisFace = FALSE;
    doc.m_stockFrontInside.m_bPrintThisFace = FALSE;
    doc.m_stockBack.m_bPrintThisFace = FALSE;
    platform::ScriptedMessageBoxes boxes({ IDOK });
    EXPECT_EQ(PrintJobPages(doc), 0u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "No face is chosen for printing.");
}

TEST_F(LabelPrinting, AlignmentMovesAndExpandsTheLabelsAndBordersOutlineThem)
{
    doc.m_stockDisc.m_bPrintThisFace = FALSE;
    doc.m_stockFrontInside.m_bPrintThisFace = FALSE;
    doc.m_stockBack.m_bPrintBorder = TRUE;
    doc.m_pages[CLabelDocument::backPage].m_crBackground = RGB(255, 255, 255);
    // A picture across the back label's left edge: clipped there.
    auto* picture = new CImage(RECT { -1000, -1000, 2000, -3000 });
    ASSERT_TRUE(picture->Create(30, 20, 24, IMAGE_FORMAT_BMP));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            picture->SetPixelColor(x, y, RGB(0, 0, 0));
    doc.m_pages[CLabelDocument::backPage].m_objects.AddTail(picture);
    doc.m_pages[CLabelDocument::backPage].m_objects.AddTail(
        new CText(RECT { 6000, -4000, 14000, -6000 }, RGB(0, 0, 0), "Printed"));
    PrintAlignment alignment;
    alignment.offsetX = 2;
    alignment.offsetY = 3;
    alignment.expandWidth = 1;
    alignment.borderColour = RGB(0, 0, 255);
    ASSERT_EQ(print(alignment), 1);
    const Sheet back = sheet(1);
    // The back label runs 29.5..180.5 x 30..148 mm; 2 mm left, 3 mm down, 1 mm wider.
    // The picture: page x -10..20 mm, y 10..30 mm: sheet 27.5..47.5 x 43..63, clipped at 27.5.
    EXPECT_TRUE(back.is(28.5, 50, RGB(0, 0, 0)));
    EXPECT_TRUE(back.is(46.5, 62, RGB(0, 0, 0)));
    EXPECT_TRUE(back.is(26.5, 50, RGB(255, 255, 255)));
    EXPECT_TRUE(back.is(48.5, 50, RGB(255, 255, 255)));
    // The outline in the border colour, around the expanded label.
    auto blueNear = [&back](double xmm, double ymm, bool vertical) {
        for (int d = -10; d <= 10; ++d)
            if (back.is(xmm + (vertical ? d / 10.0 : 0), ymm + (vertical ? 0 : d / 10.0), RGB(0, 0, 255)))
                return true;
        return false;
    };
    EXPECT_TRUE(blueNear(27.5, 100, true));
    EXPECT_TRUE(blueNear(179.5, 100, true));
    EXPECT_TRUE(blueNear(100, 33, false));
    EXPECT_TRUE(blueNear(100, 151, false));
    EXPECT_FALSE(blueNear(29.5, 100, true) && blueNear(180.5, 100, true) && blueNear(100, 30, false));

    // The text's box starts at page (60, 40) mm: sheet (87.5, 73) mm after the alignment. Its
    // ink (glyphs are drawn as outlines) begins just inside.
    int left = INT_MAX, top = INT_MAX;
    for (int y = 650; y < 950; ++y)
        for (int x = 800; x < 1400; ++x)
            if (qGray(back.image.pixel(x, y)) < 100) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_NEAR(left / 10.0, 88, 1.0);
    EXPECT_NEAR(top / 10.0, 74.5, 1.5);
}

TEST_F(LabelPrinting, AlignmentsOfAnySizeAreTakenWithinTheirRange)
{
    doc.m_stockFrontInside.m_bPrintThisFace = FALSE;
    doc.m_stockBack.m_bPrintThisFace = FALSE;
    // Every distance at 100 mm: the first label's disc, widened and lengthened by 100 mm,
    // moves 100 mm left and down (its centre from (105, 80) to (55, 180) mm); at -100 mm it
    // leaves the sheet upward.
    const struct {
        int value;
        bool moved;
    } cases[]
        = { { 100, true }, { 30000000, true }, { INT_MAX, true }, { INT_MIN, false }, { -30000000, false } };
    for (const auto& c : cases) {
        PrintAlignment alignment;
        alignment.offsetX = alignment.offsetY = alignment.expandWidth = alignment.expandHeight = c.value;
        ASSERT_EQ(print(alignment), 1) << c.value;
        const Sheet printed = sheet(1);
        EXPECT_TRUE(printed.is(60, 75, RGB(255, 255, 255))) << c.value;
        EXPECT_TRUE(printed.is(55, 180, c.moved ? kDisc : RGB(255, 255, 255))) << c.value;
    }
}

TEST_F(LabelPrinting, ADocumentWithPicturesSavesReopensAndPrintsOnBothDiscLabels)
{
    // The independent writer's pictures (a metafile among them) with a photo behind them and
    // a picture half see-through.
    std::ifstream in(std::string(DOCUMENT_FIXTURE_DIR) + "/pictures.zvd", std::ios::binary);
    const std::string fixture((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(doc.LoadBytes(fixture.data(), fixture.size()));
    const StockDefaults d = stocks();
    // Full-face labels: their 18 mm hole leaves the metafile in sight.
    doc.ReadLabelStock(doc.m_stockDisc, "disc\\two labels, full face (A4).ini", CLabelDocument::kDiscKind);
    doc.ReadLabelStock(doc.m_stockFrontInside, d.frontInside, CLabelDocument::kFrontInsideKind);
    doc.ReadLabelStock(doc.m_stockBack, d.back, CLabelDocument::kBackKind);
    doc.ApplyStockSizes();
    CCoverPage& disc = doc.m_pages[CLabelDocument::discPage];
    auto* photo = new CImage(RECT { 0, 0, 12000, -12000 });
    ASSERT_TRUE(photo->Create(60, 60, 24, IMAGE_FORMAT_BMP));
    auto* half = new CImage(RECT { 2000, -8000, 6000, -10000 });
    ASSERT_TRUE(half->Create(40, 20, 24, IMAGE_FORMAT_BMP));
    ASSERT_TRUE(half->AlphaCreate());
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            photo->SetPixelColor(x, y, RGB(0, 128, 255));
            if (x < 40 && y < 20) {
                half->SetPixelColor(x, y, RGB(255, 0, 0));
                half->AlphaSetAt(x, y, x < 20 ? 0 : 255);
            }
        }
    disc.SetBackgroundImage(photo);
    disc.m_objects.AddTail(half);
    const std::string saved = doc.StoreBytes();
    ASSERT_TRUE(doc.LoadBytes(saved.data(), saved.size()));
    ASSERT_EQ(doc.m_stockDisc.m_nLabelCount, 2);
    ASSERT_NE(doc.m_pages[0].m_pBackground, nullptr);

    doc.m_stockFrontInside.m_bPrintThisFace = FALSE;
    doc.m_stockBack.m_bPrintThisFace = FALSE;
    ASSERT_EQ(print(), 1);
    const Sheet sheet1 = sheet(1);
    for (double top : { 21.5, 158.5 }) { // the two labels' tops
        EXPECT_TRUE(sheet1.is(60, top + 55, RGB(0, 128, 255))) << top;
        EXPECT_TRUE(sheet1.is(48, top + 2, RGB(255, 255, 255))) << top; // clipped to the disc
        // The metafile's black rectangle: page 50 + 2.5 .. 22.9 mm by 50 + 2.5 .. 10.2 mm; the
        // hole (9 mm around the page's centre, 58.5 mm) stays paper, photo and all.
        EXPECT_TRUE(sheet1.is(46.5 + 70, top + 56, RGB(0, 0, 0))) << top;
        EXPECT_TRUE(sheet1.is(46.5 + 58.5, top + 58.5, RGB(255, 255, 255))) << top;
        EXPECT_TRUE(sheet1.is(46.5 + 58.5 - 7, top + 58.5, RGB(255, 255, 255))) << top;
        // The half-see-through picture: page 20..60 x 80..100 mm, the left half transparent.
        EXPECT_TRUE(sheet1.is(46.5 + 30, top + 90, RGB(0, 128, 255))) << top;
        EXPECT_TRUE(sheet1.is(46.5 + 50, top + 90, RGB(255, 0, 0))) << top;
    }
}

namespace
{
// A track list whose lines nearly fill a 102 mm box in 12-point Arial (16 pixels at 96 dpi):
// each fits as a whole, none with room to spare for the screen's or the printer's rounding.
const char* const kTrackLines[] = {
    "01 Morning light over the harbour walls and the sea old 0:25",
    "02 A slow walk home through the old town square there 0:25",
    "03 Rain on the windows of the last tram home at night 0:25",
    "04 Letters never sent to an old friend abroad by night 0:25",
    "05 The lighthouse keeper and his quiet daughter at last 0:25",
    "06 Dancing alone in the kitchen after midnight at last 0:25",
    "07 Salt and iron in the wind off the northern coast again 0:25",
    "08 Photographs of summers we hardly remember now 0:25",
    "09 Counting the stars from the roof of the station at last 0:25",
    "10 Goodbye to the house where we grew up together in 0:25",
};

CText* trackList()
{
    std::string all;
    for (const char* line : kTrackLines)
        all += std::string(all.empty() ? "" : "\r\n") + line;
    auto* text = new CText(RECT { 500, -500, 10700, -6000 }, RGB(0, 0, 0), CString(all.c_str()));
    text->m_lf.lfHeight = 423;
    return text;
}

// Bands of pixel rows with ink, separated by blank rows: the lines a surface shows.
int inkBands(const CBackBufferDC& dc)
{
    const BITMAPINFOHEADER& h = dc.m_info.bmiHeader;
    const int stride = (3 * h.biWidth + 3) & ~3;
    int bands = 0;
    bool inside = false;
    for (int y = h.biHeight - 1; y >= 0; --y) {
        const BYTE* row = dc.m_bits + size_t(y) * size_t(stride);
        bool ink = false;
        for (int x = 0; x < 3 * h.biWidth && !ink; ++x)
            ink = row[x] < 160;
        bands += ink && !inside;
        inside = ink;
    }
    return bands;
}
} // namespace

TEST_F(LabelPrinting, TextBreaksAsOnScreenAndPrintsAsSearchableText)
{
    // The screen at 96 dots per inch, at three zooms: one line a track.
    mfc_internal::ScreenMetrics screen;
    screen.widthPixels = 1280;
    screen.heightPixels = 1024;
    mfc_internal::setScreenMetrics(screen);
    std::unique_ptr<CText> onScreen(trackList());
    const float savedZoom = g_fZoom;
    for (float zoom : { 1.0f, 1.4f, 2.0f }) {
        g_fZoom = zoom;
        CBackBufferDC buffer;
        buffer.Create(Zoomed(12000), Zoomed(7000), nullptr);
        buffer.Fill(RGB(255, 255, 255));
        onScreen->Draw(&buffer, 0, 0);
        EXPECT_EQ(inkBands(buffer), 10) << zoom;
    }
    g_fZoom = savedZoom;
    mfc_internal::resetScreenMetrics();

    // On paper the same ten lines, as words a PDF reader finds.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
    doc.m_stockDisc.m_bPrintThisFace = FALSE;
    doc.m_stockBack.m_bPrintThisFace = FALSE;
    doc.m_pages[CLabelDocument::frontPage].m_crBackground = RGB(255, 255, 255);
    doc.m_pages[CLabelDocument::insidePage].m_crBackground = RGB(255, 255, 255);
    doc.m_pages[CLabelDocument::frontPage].m_objects.AddTail(trackList());
    ASSERT_EQ(print(), 1);
    const std::string html = tool("pdftotext", { "-bbox", QString::fromStdString(dir.file("job.pdf")), "-" });
    // Words by their rows, top down.
    std::map<long, std::string> rows;
    for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        const size_t y = html.find("yMin=\"", at);
        const size_t open = html.find('>', at), close = html.find("</word>", at);
        ASSERT_NE(close, std::string::npos);
        std::string& row = rows[std::lround(std::stod(html.substr(y + 6)))];
        row += (row.empty() ? "" : " ") + html.substr(open + 1, close - open - 1);
    }
    std::vector<std::string> lines;
    for (const auto& row : rows)
        lines.push_back(row.second);
    EXPECT_EQ(lines, std::vector<std::string>(std::begin(kTrackLines), std::end(kTrackLines)));
}

TEST_F(LabelPrinting, JapaneseAndChineseInAnArialTextPrintAsSearchableText)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
    doc.m_stockDisc.m_bPrintThisFace = FALSE;
    doc.m_stockBack.m_bPrintThisFace = FALSE;
    doc.m_pages[CLabelDocument::frontPage].m_crBackground = RGB(255, 255, 255);
    doc.m_pages[CLabelDocument::insidePage].m_crBackground = RGB(255, 255, 255);
    // "Tokyo 東京の夜 北京" in the default Arial: the glyphs Arial lacks come from an installed
    // face, so the PDF says which characters they are.
    const char* title = "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\xA4\x9C "
                        "\xE5\x8C\x97\xE4\xBA\xAC";
    doc.m_pages[CLabelDocument::frontPage].m_objects.AddTail(
        new CText(RECT { 500, -500, 10700, -3000 }, RGB(0, 0, 0), CString(title)));
    ASSERT_EQ(print(), 1);
    const std::string text = tool("pdftotext", { QString::fromStdString(dir.file("job.pdf")), "-" });
    EXPECT_NE(text.find(title), std::string::npos) << text;
    const std::string fonts = tool("pdffonts", { QString::fromStdString(dir.file("job.pdf")) });
    // Arial's stand-in and the face the others came from, both embedded.
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 4) << fonts;
}

TEST_F(LabelPrinting, PicturesGoOutAtTheirOwnPixelsOrThePrintersWhereThoseAreFewer)
{
    if (QStandardPaths::findExecutable("pdfimages").isEmpty())
        GTEST_SKIP() << "poppler-utils is installed by scripts/setup";
    doc.m_stockDisc.m_bPrintThisFace = FALSE;
    doc.m_stockBack.m_bPrintThisFace = FALSE;
    // On the 300 dpi printer: a 200 x 150 picture on 100 x 75 mm (1181 x 886 printer dots),
    // one of 1200 x 900 on 20 x 15 mm (236 x 177 dots), and a half see-through one of 90 x 60
    // on 60 x 40 mm over them.
    const struct {
        RECT box;
        int w, h;
        bool alpha;
        int sentW, sentH;
    } cases[] = {
        { { 500, -500, 10500, -8000 }, 200, 150, false, 200, 150 },
        { { 1000, -9000, 3000, -10500 }, 1200, 900, false, 236, 177 },
        { { 2000, -1000, 8000, -5000 }, 90, 60, true, 90, 60 },
    };
    CCoverPage& front = doc.m_pages[CLabelDocument::frontPage];
    for (const auto& c : cases) {
        auto* picture = new CImage(c.box);
        ASSERT_TRUE(picture->Create(c.w, c.h, 24, IMAGE_FORMAT_BMP));
        if (c.alpha) {
            ASSERT_TRUE(picture->AlphaCreate());
        }
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // One-pixel columns, black and white: lost at any fewer pixels.
                picture->SetPixelColor(x, y, x % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
                if (c.alpha)
                    picture->AlphaSetAt(x, y, 128);
            }
        front.m_objects.AddTail(picture);
    }
    ASSERT_EQ(print(), 1);
    const auto sent = testing_support::pdfPictures(dir.file("job.pdf"));
    ASSERT_EQ(sent.size(), std::size(cases));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].first, cases[i].sentW) << i;
        EXPECT_EQ(sent[i].second, cases[i].sentH) << i;
    }
    // The first picture's columns, as the PDF holds them.
    tool("pdfimages",
        { "-png", "-f", "1", "-l", "1", QString::fromStdString(dir.file("job.pdf")),
            QString::fromStdString(dir.file("sent")) });
    const QImage first(QString::fromStdString(dir.file("sent-000.png")));
    ASSERT_EQ(first.size(), QSize(200, 150));
    int wrong = 0;
    for (int x = 0; x < 200; ++x)
        wrong += (qGray(first.pixel(x, 75)) > 128) != (x % 2 == 1);
    EXPECT_LT(wrong, 4);
}

namespace
{
// What the window's keep-alive saw while the photo was being drawn (its pixels taken).
struct Seen {
    CImage* photo = nullptr;
    int during = 0;
    bool inPlace = true;
    bool windowsZoom = true;
} seen;
} // namespace

// A photo takes the printer a while; the window keeps answering meanwhile, and what it
// draws then sees the window's zoom and the photo where the page has it (the print moves a
// photo cut by the page's edge while it draws it).
TEST_F(LabelPrinting, TheWindowKeepsAnsweringWhileAPhotoPrints)
{
    doc.m_stockDisc.m_bPrintThisFace = FALSE;
    doc.m_stockBack.m_bPrintThisFace = FALSE;
    // 3000 x 2250 on 120 x 90 mm from 20 mm left of the page: at 1200 dpi its own pixels,
    // the 2500 columns on the page.
    auto* photo = new CImage(RECT { -2000, -1000, 10000, -10000 });
    ASSERT_TRUE(photo->Create(3000, 2250, 24, IMAGE_FORMAT_BMP));
    for (int y = 0; y < 2250; ++y) {
        BYTE* row = photo->RowAt(y);
        for (int x = 0; x < 3000; ++x) {
            row[3 * x] = BYTE(x / 12);
            row[3 * x + 1] = BYTE(y / 9);
            row[3 * x + 2] = 200;
        }
    }
    doc.m_pages[CLabelDocument::frontPage].m_objects.AddTail(photo);
    seen = Seen { photo };
    SetPrintKeepAlive([] {
        if (seen.photo->GetCacheWidth() != seen.photo->GetWidth())
            return; // not yet drawing it
        ++seen.during;
        seen.inPlace &= seen.photo->m_x == -2000 && seen.photo->m_y == -1000;
        seen.windowsZoom &= g_fZoom == 1.4f;
    });
    {
        CZoomScope window(1.4f);
        ASSERT_EQ(print(PrintAlignment(), 1200), 1);
    }
    SetPrintKeepAlive(nullptr);
    EXPECT_GT(seen.during, 0);
    EXPECT_TRUE(seen.inPlace);
    EXPECT_TRUE(seen.windowsZoom);
    EXPECT_EQ(photo->m_x, -2000);
    const auto sent = testing_support::pdfPictures(dir.file("job.pdf"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(2500, 2250));
}

// Pictures that let the page show through print as the page shows them: blended over what
// lies below them (an alpha plane, the object's transparency, a picture's alpha maximum, a
// palette's alpha), or with the transparent colour left out.
TEST_F(LabelPrinting, SeeThroughPicturesPrintOverWhatLiesBelow)
{
    doc.m_stockDisc.m_bPrintThisFace = FALSE;
    doc.m_stockFrontInside.m_bPrintThisFace = FALSE;
    CCoverPage& back = doc.m_pages[CLabelDocument::backPage]; // yellow
    enum Kind { opaque, alphaPlane, transparency, alphaMax, key, paletteAlpha };
    const struct {
        Kind kind;
        COLORREF centre;
    } cases[] = {
        { opaque, RGB(255, 0, 0) },
        { alphaPlane, RGB(255, 127, 0) },
        { transparency, RGB(255, 128, 0) },
        { alphaMax, RGB(255, 128, 0) },
        { key, RGB(255, 0, 0) },
        { paletteAlpha, RGB(255, 127, 0) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // 10 x 10 mm, 40 x 40 pixels, from page (10 + 15 i, 10) mm.
        const int left = 1000 + int(i) * 1500;
        auto* picture = new CImage(RECT { left, -1000, left + 1000, -2000 });
        const Kind kind = cases[i].kind;
        ASSERT_TRUE(picture->Create(40, 40, kind == paletteAlpha ? 8 : 24, IMAGE_FORMAT_BMP));
        if (kind == paletteAlpha) {
            picture->SetPaletteColor(1, 255, 0, 0, 128);
            picture->Info().paletteAlpha = 1;
        }
        if (kind == alphaPlane) {
            ASSERT_TRUE(picture->AlphaCreate());
            picture->AlphaSet(128);
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool middle = x >= 10 && x < 30 && y >= 10 && y < 30;
                if (kind == paletteAlpha)
                    picture->SetPixelIndex(x, y, 1);
                else
                    picture->SetPixelColor(x, y, kind == key && !middle ? RGB(0, 0, 0) : RGB(255, 0, 0));
            }
        if (kind == transparency)
            picture->m_nTransparency = 128;
        if (kind == alphaMax)
            picture->SetAlphaMax(127);
        if (kind == key)
            picture->Info().useTransparentColour = 1; // the background colour, black
        back.m_objects.AddTail(picture);
    }
    ASSERT_EQ(print(), 1);
    const Sheet sheet1 = sheet(1);
    // The back label's corner is at (29.5, 30) mm on the sheet.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const double x = 29.5 + 10 + 15.0 * double(i), y = 30 + 10;
        EXPECT_TRUE(sheet1.is(x + 5, y + 5, cases[i].centre))
            << i << ": " << std::hex << sheet1.at(x + 5, y + 5);
        if (cases[i].kind == key) {
            EXPECT_TRUE(sheet1.is(x + 1, y + 1, kBack)) << std::hex << sheet1.at(x + 1, y + 1);
        }
    }
}
