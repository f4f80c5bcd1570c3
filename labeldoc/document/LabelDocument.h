#pragma once
// The label document's contents: four cover pages (disc, front, inside, back), the three
// label stocks that size them, the album's tracks and strings. The document window class
// adds the class library's document behaviour on top.
#include "labeldoc/document/CoverPage.h"
#include "labeldoc/document/LabelStock.h"
#include "labeldoc/document/TrackInfo.h"
#include "labeldoc/objects/TrackFieldSource.h"

#include <string>
#include <vector>

// The stocks and face flags a new document starts with (from the settings).
struct StockDefaults {
    CString disc = "disc\\plain paper(A4).ini";
    CString frontInside = "front inside\\Plain Paper (A4).ini";
    CString back = "back\\Plain Paper(A4).ini";
    BOOL printDisc = TRUE;
    BOOL printFrontInside = TRUE;
    BOOL printBack = TRUE;
    BOOL printBorder = FALSE;
};

class CLabelDocument : public CTrackFieldSource
{
public:
    enum Page { discPage = 0, frontPage = 1, insidePage = 2, backPage = 3 };
    static const char* const kVersion; // "V1.0"
    static const char* const kDiscKind; // "cd disc"
    static const char* const kFrontInsideKind; // "cd jewel front"
    static const char* const kBackKind; // "cd jewel back"

    // Reads the default stocks (paths relative to the stock folder, or full paths).
    explicit CLabelDocument(const StockDefaults& defaults = StockDefaults());
    ~CLabelDocument() override;
    CLabelDocument(const CLabelDocument&) = delete;
    CLabelDocument& operator=(const CLabelDocument&) = delete;

    // Clears the pages and tracks; album strings to their defaults. Stocks stay.
    void DeleteContents();

    // The ".zvd" form. With withBackgrounds FALSE the background bodies are left out (the
    // undo snapshot): loading then keeps each page's background where the flag is set and
    // removes it where not. A failed load throws, a file's with the document emptied, a
    // snapshot's with the backgrounds untouched.
    void Serialize(CArchive& ar, BOOL withBackgrounds = TRUE);
    std::string StoreBytes(BOOL withBackgrounds = TRUE);
    // FALSE (with the document emptied) when the bytes are not a sound document.
    BOOL LoadBytes(const void* data, size_t size);

    void SetCurrentPage(CCoverPage* page);
    int PageIndex(const CCoverPage* page) const;
    // Puts the object on top of the current page, which owns it from then on.
    void AddObject(CBaseObject* object);
    void SetBackgroundImage(CBaseObject* image);
    void RemoveLayoutObjects(CCoverPage* page);

    void ExpandTrackFields(CString& text) const override;

    // Selects the page's clip region (disc: a ring) with its top-left at origin (device
    // pixels) into the surface; the result of deleting the temporary region.
    BOOL GetPageClipRgn(POINT origin, CDC* dc, CCoverPage* page);
    // Background colour, background image when bBackground, then the objects bottom up, but
    // for pictures hidden whole under a later opaque picture.
    void DrawPage(CDC* dc, CCoverPage* page, BOOL bBackground);

    void ReadLabelStock(CLabelStock& stock, const CString& path, const char* kind);
    // Each page takes its stock's label size.
    void ApplyStockSizes();
    void DeleteTracks();

    CCoverPage m_pages[4];
    CLabelStock m_stockDisc;
    CLabelStock m_stockFrontInside;
    CLabelStock m_stockBack;
    std::vector<CTrackInfo*> m_tracks; // owned, play order
    CString m_strAlbumTitle;
    CString m_strAlbumArtist;
    CString m_strAlbumYear;
    CCoverPage* m_pCurPage = nullptr;
    BOOL m_bShowGrid = FALSE;
    int m_nGridStep = 500;

private:
    void StorePages(CArchive& ar, BOOL withBackgrounds);
    // The pages that are to lose their background (bit i for page i, snapshots only).
    DWORD LoadPages(CArchive& ar, BOOL withBackgrounds);
};

// For each object of a page, bottom up: whether it is a picture that lies whole inside the box
// of an opaque picture above it (photos inserted one on another), so that drawing it shows nothing.
std::vector<bool> PicturesHiddenByLaterOnes(const std::vector<CBaseObject*>& objects);
