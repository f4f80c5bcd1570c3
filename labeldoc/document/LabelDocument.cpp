/*
 * Keeps a label document's pages, stocks and tracks, and draws the pages. The constructor reads
 * the three stocks, copies their label sizes to the four pages and then sets the empty state
 * through DeleteContents, which leaves stocks and sizes alone. Adding an object or a background
 * acts on the page last given to SetCurrentPage, which also makes this document the source of
 * track fields until the destructor withdraws it. DrawPage paints in logical units with y upwards,
 * while GetPageClipRgn works out its region in device pixels.
 */
#include "labeldoc/document/LabelDocument.h"

#include "labeldoc/document/LayoutListLink.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"

#include <vector>

const char* const CLabelDocument::kVersion = "V1.0";
const char* const CLabelDocument::kDiscKind = "cd disc";
const char* const CLabelDocument::kFrontInsideKind = "cd jewel front";
const char* const CLabelDocument::kBackKind = "cd jewel back";

CLabelDocument::CLabelDocument(const StockDefaults& defaults)
{
    SetCurrentPage(&m_pages[discPage]);
    ReadLabelStock(m_stockDisc, defaults.disc, kDiscKind);
    ReadLabelStock(m_stockFrontInside, defaults.frontInside, kFrontInsideKind);
    ReadLabelStock(m_stockBack, defaults.back, kBackKind);
    // The sizes are copied from the stocks, so this has to follow all three reads.
    ApplyStockSizes();
    m_stockDisc.m_bPrintThisFace = defaults.printDisc;
    m_stockFrontInside.m_bPrintThisFace = defaults.printFrontInside;
    m_stockBack.m_bPrintThisFace = defaults.printBack;
    for (CLabelStock* stock : { &m_stockDisc, &m_stockFrontInside, &m_stockBack })
        stock->m_bPrintBorder = defaults.printBorder;
    DeleteContents();
}

CLabelDocument::~CLabelDocument()
{
    // Another document may have become the source since; only this one's own registration is
    // withdrawn, so no pointer to a destroyed document stays behind.
    if (GetTrackFieldSource() == this)
        SetTrackFieldSource(nullptr);
    for (CCoverPage& page : m_pages)
        page.Clear();
    DeleteTracks();
}

void CLabelDocument::DeleteTracks()
{
    for (CTrackInfo* track : m_tracks)
        delete track;
    m_tracks.clear();
}

void CLabelDocument::DeleteContents()
{
    for (CCoverPage& page : m_pages)
        page.Clear();
    DeleteTracks();
    m_strAlbumYear = "2003";
    m_strAlbumTitle = "unknow title";
    m_strAlbumArtist = "unknow artist";
}

void CLabelDocument::SetCurrentPage(CCoverPage* page)
{
    m_pCurPage = page;
    SetTrackFieldSource(this);
    if (CLayoutListLink* layouts = LayoutListLink()) {
        // A page that is not one of this document's four gives -1 and leaves the layout list as it
        // is.
        const int index = PageIndex(page);
        if (index >= 0)
            layouts->ShowPageLayouts(index);
    }
}

int CLabelDocument::PageIndex(const CCoverPage* page) const
{
    for (int i = 0; i < 4; ++i)
        if (page == &m_pages[i])
            return i;
    return -1;
}

void CLabelDocument::AddObject(CBaseObject* object)
{
    // The tail is drawn last, hence on top. The current page is used unchecked, so it must not be
    // null.
    m_pCurPage->m_objects.AddTail(object);
}

void CLabelDocument::SetBackgroundImage(CBaseObject* image)
{
    m_pCurPage->SetBackgroundImage(image);
}

void CLabelDocument::RemoveLayoutObjects(CCoverPage* page)
{
    // GetNext moves pos past the object before Detach removes its node, so the walk stays valid.
    // Detach also takes the object out of the selection, which would otherwise keep a pointer to
    // deleted memory.
    for (POSITION pos = page->m_objects.GetHeadPosition(); pos;) {
        auto* object = static_cast<CBaseObject*>(page->m_objects.GetNext(pos));
        if (object->m_bFromLayout) {
            page->Detach(object);
            delete object;
        }
    }
}

void CLabelDocument::ExpandTrackFields(CString& text) const
{
    ::ExpandTrackFields(text, AlbumFields { m_tracks, m_strAlbumTitle, m_strAlbumArtist, m_strAlbumYear });
}

void CLabelDocument::ReadLabelStock(CLabelStock& stock, const CString& path, const char* kind)
{
    // The kind is set here because the global function leaves it alone. The "::" on the call below
    // matters: without it this member would call itself without end.
    stock.m_strKind = kind;
    ::ReadLabelStock(stock, path, kind);
}

void CLabelDocument::ApplyStockSizes()
{
    // In page order; the front and inside pages share one stock.
    const CLabelStock* stocks[4] = { &m_stockDisc, &m_stockFrontInside, &m_stockFrontInside, &m_stockBack };
    for (int i = 0; i < 4; ++i) {
        m_pages[i].m_nWidth = stocks[i]->m_nLabelWidth;
        m_pages[i].m_nHeight = stocks[i]->m_nLabelHeight;
    }
}

BOOL CLabelDocument::GetPageClipRgn(POINT origin, CDC* dc, CCoverPage* page)
{
    // Under MM_HIMETRIC a unit is 0.01 mm, as in the stock sizes. Both sizes are turned into
    // pixels before the old mode returns, because clip regions are in device units.
    const int mode = dc->SetMapMode(MM_HIMETRIC);
    SIZE size { Zoomed(page->m_nWidth), Zoomed(page->m_nHeight) };
    dc->LPtoDP(&size);
    SIZE hole { Zoomed(m_stockDisc.m_nHoleWidth), Zoomed(m_stockDisc.m_nHoleHeight) };
    dc->LPtoDP(&hole);
    dc->SetMapMode(mode);
    const int l = origin.x, t = origin.y, r = AddSat(l, size.cx), b = AddSat(t, size.cy);
    CRgn region;
    if (page == &m_pages[discPage]) {
        region.CreateEllipticRgn(l, t, r, b);
        // The hole is centred on the disc: with l = 10, a width of 400 and a hole of 50, mx is 210
        // and the hole runs from 185 to 235.
        const int mx = l + size.cx / 2, my = t + size.cy / 2;
        CRgn centre;
        centre.CreateEllipticRgn(mx - hole.cx / 2, my - hole.cy / 2, mx + hole.cx / 2, my + hole.cy / 2);
        region.CombineRgn(&region, &centre, RGN_DIFF);
    } else {
        region.CreateRectRgn(l, t, r, b);
    }
    // Selecting a clip region copies it, so the temporary one can be deleted straight after.
    dc->SelectClipRgn(&region);
    return region.DeleteObject();
}

void CLabelDocument::DrawPage(CDC* dc, CCoverPage* page, BOOL bBackground)
{
    CDrawnPageScope drawn(page->m_nWidth, page->m_nHeight);
    CBrush brush(page->m_crBackground);
    // The page hangs down from the origin, so its bottom edge is negative.
    RECT all { 0, 0, Zoomed(page->m_nWidth), -Zoomed(page->m_nHeight) };
    dc->FillRect(&all, &brush);
    if (bBackground && page->m_pBackground)
        page->m_pBackground->Draw(dc, 0, 0);
    std::vector<CBaseObject*> objects;
    objects.reserve(size_t(page->m_objects.GetCount()));
    for (POSITION pos = page->m_objects.GetHeadPosition(); pos;)
        objects.push_back(static_cast<CBaseObject*>(page->m_objects.GetNext(pos)));
    const std::vector<bool> hidden = PicturesHiddenByLaterOnes(objects);
    for (size_t i = 0; i < objects.size(); ++i) {
        CBaseObject* object = objects[i];
        // The box is saved for hidden pictures too, although their drawing is skipped.
        object->m_rcSaved = { object->m_x, object->m_y, object->m_width, object->m_height };
        if (!hidden[i])
            object->Draw(dc, 0, 0);
    }
}

std::vector<bool> PicturesHiddenByLaterOnes(const std::vector<CBaseObject*>& objects)
{
    std::vector<bool> hidden(objects.size(), false);
    std::vector<RECT> covers; // boxes of opaque pictures drawn later
    // From the top object down, so covers holds only pictures drawn after the one being tested.
    for (size_t i = objects.size(); i-- > 0;) {
        const auto* picture = dynamic_cast<const CImage*>(objects[i]);
        RECT box;
        if (!picture || !picture->SizedBox(&box))
            continue;
        // One cover must contain the whole box; two that hide it only together do not count. As y
        // grows upwards, bottom is the smaller value: a box from top -100 to bottom -500 lies
        // within a cover from 0 to -1000.
        for (const RECT& cover : covers)
            if (box.left >= cover.left && box.right <= cover.right && box.bottom >= cover.bottom
                && box.top <= cover.top) {
                hidden[i] = true;
                break;
            }
        // A hidden picture need not become a cover, since whatever it contains also lies inside
        // the one that hides it.
        if (!hidden[i] && picture->HidesItsBox())
            covers.push_back(box);
    }
    return hidden;
}
