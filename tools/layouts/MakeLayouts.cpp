// Writes the layouts shipped with the label designer: for each page kind a few ".lay" files
// with their 120 x 120 thumbnails, through the document's own layout writer and export.
//   make_layouts <label stock folder> <output folder>
// The output folder gets "disk", "front", "inside" and "back" folders.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/document/LayoutFile.h"
#include "labeldoc/export/LayoutExport.h"
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"

#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Indexed by Layout::page, which also picks the page in the document, so the order has to follow
// the document's page constants.
const char* const kPageFolders[4] = { "disk", "front", "inside", "back" };

// Callers measure y downwards from the top edge, while the object's rectangle has y growing
// upwards, so both edges are negated: y 100 with h 50 gives a top of -100 and a bottom of -150.
CBaseObject* shape(int x, int y, int w, int h, int type, COLORREF fill, COLORREF border)
{
    return new CShape(CRect(x, -y, x + w, -(y + h)), type, fill, border);
}

CBaseObject* text(int x, int y, int w, int h, COLORREF colour, const char* words)
{
    return new CText(CRect(x, -y, x + w, -(y + h)), colour, words);
}

// One layout to write: the page it belongs to, the name its files get and the function that adds
// its objects.
struct Layout {
    int page;
    const char* name;
    // Fills the page (its size in 0.01 mm, y growing downwards here).
    std::function<void(CCoverPage&, int w, int h)> fill;
};

const COLORREF kNavy = RGB(30, 50, 110), kSand = RGB(240, 226, 190), kRust = RGB(180, 70, 40),
               kWhite = RGB(255, 255, 255), kInk = RGB(20, 20, 20);

// Positions are fractions of the page size, so a layout follows whatever size the label stock
// gives. The products come before the divisions to lose less to integer rounding.
std::vector<Layout> layouts()
{
    return {
        { CLabelDocument::discPage, "Ring Title",
            [](CCoverPage& p, int w, int h) {
                p.m_objects.AddTail(
                    shape(w / 10, h / 10, w * 8 / 10, h * 8 / 10, CShape::ellipse, kSand, kNavy));
                // This object is built without the helpers above, so its centre's y is negated
                // here.
                p.m_objects.AddTail(
                    new CCirText(CPoint(w / 2, -h / 2), w * 0.36, 90.0, kNavy, "Album Title", TRUE, FALSE));
            } },
        { CLabelDocument::discPage, "Centre Band",
            [](CCoverPage& p, int w, int h) {
                // The text has to stay inside the band: with h 12000 the band runs from 7200 to
                // 9200 and the text from 7560 to 8760.
                p.m_objects.AddTail(shape(0, h * 6 / 10, w, h / 6, CShape::rectangle, kNavy, kNavy));
                p.m_objects.AddTail(text(w / 4, h * 63 / 100, w / 2, h / 10, kWhite, "Artist - Album"));
            } },
        { CLabelDocument::frontPage, "Title Band",
            [](CCoverPage& p, int w, int h) {
                p.m_objects.AddTail(shape(0, 0, w, h / 4, CShape::rectangle, kNavy, kNavy));
                p.m_objects.AddTail(text(w / 10, h / 12, w * 8 / 10, h / 10, kWhite, "Album Title"));
                p.m_objects.AddTail(text(w / 10, h * 8 / 10, w * 8 / 10, h / 12, kInk, "Artist"));
            } },
        { CLabelDocument::frontPage, "Frame",
            [](CCoverPage& p, int w, int h) {
                p.m_objects.AddTail(
                    shape(w / 20, h / 20, w * 9 / 10, h * 9 / 10, CShape::roundRect, kSand, kRust));
                p.m_objects.AddTail(text(w / 6, h * 2 / 5, w * 2 / 3, h / 8, kRust, "Album Title"));
            } },
        { CLabelDocument::insidePage, "Track Columns",
            [](CCoverPage& p, int w, int h) {
                p.m_objects.AddTail(shape(0, 0, w, h / 8, CShape::rectangle, kRust, kRust));
                p.m_objects.AddTail(text(w / 20, h / 40, w * 9 / 10, h / 12, kWhite, "Tracks"));
                // With w 10000 the columns run from 500 to 4800 and from 5200 to 9500, which
                // leaves equal margins and a gap of 400.
                p.m_objects.AddTail(
                    shape(w / 20, h / 6, w * 43 / 100, h * 3 / 4, CShape::rectangle, kSand, kSand));
                p.m_objects.AddTail(
                    shape(w * 52 / 100, h / 6, w * 43 / 100, h * 3 / 4, CShape::rectangle, kSand, kSand));
            } },
        { CLabelDocument::backPage, "Spine Bands",
            [](CCoverPage& p, int w, int h) {
                // The bands take 6% at each side; the texts below start at w / 8 and end at about
                // seven eighths of the width, clear of both.
                p.m_objects.AddTail(shape(0, 0, w * 6 / 100, h, CShape::rectangle, kNavy, kNavy));
                p.m_objects.AddTail(shape(w * 94 / 100, 0, w * 6 / 100, h, CShape::rectangle, kNavy, kNavy));
                p.m_objects.AddTail(text(w / 8, h / 10, w * 3 / 4, h / 10, kNavy, "Album Title"));
                p.m_objects.AddTail(text(w / 8, h / 4, w * 3 / 4, h * 6 / 10, kInk, "<Track List>"));
            } },
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_layouts <label stock folder> <output folder>\n");
        return 2;
    }
    // Has to be set before the application object is made, since Qt picks its platform plugin
    // then. No display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string stocks = std::string(argv[1]) + "/";
    StockDefaults defaults;
    defaults.disc = (stocks + "disc/plain paper(A4).ini").c_str();
    defaults.frontInside = (stocks + "front inside/Plain Paper (A4).ini").c_str();
    defaults.back = (stocks + "back/Plain Paper(A4).ini").c_str();
    CLabelDocument doc(defaults);
    int failures = 0;
    for (const Layout& layout : layouts()) {
        CCoverPage& page = doc.m_pages[layout.page];
        // Several layouts share a page of the one document, so the objects of the layout before
        // must go first; otherwise "Centre Band" would also carry the ellipse of "Ring Title".
        page.Clear();
        // Without a size every fraction would come to 0, so the run ends at once, unlike a failed
        // write, which is counted while the other layouts go on.
        if (page.m_nWidth <= 0 || page.m_nHeight <= 0) {
            std::fprintf(stderr, "no page size for %s\n", layout.name);
            return 1;
        }
        layout.fill(page, page.m_nWidth, page.m_nHeight);
        const CString folder((std::string(argv[2]) + "/" + kPageFolders[layout.page] + "/").c_str());
        // The thumbnail is tried only after the layout file was written, so a layout counts as one
        // failure at most.
        if (!WriteLayoutFile(page, folder, layout.name)
            || !ExportLayoutThumbnail(doc, layout.page, folder, layout.name)) {
            std::fprintf(stderr, "could not write %s\n", layout.name);
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
