/*
 * Joins the class library's document events to the label contents and the snapshot history. New
 * and open restart the history once the base class has succeeded. SerializeUndoState writes and
 * reads a snapshot in one of two forms, the whole document or one page's background. While a
 * document snapshot loads, the replaced contents wait in m_pHeld: ResetContents moves them there,
 * DropHeld deletes them after success and PutHeldBack returns them after an exception.
 */
#include "labeldoc/docclass/ZelvaneDoc.h"

namespace
{
StockDefaults& stockDefaults()
{
    // One copy shared by all documents, built on the first call; a later change reaches only
    // documents constructed after it.
    static StockDefaults defaults;
    return defaults;
}
} // namespace

IMPLEMENT_DYNCREATE(CZelvaneDoc, CDocument)

void CZelvaneDoc::SetStockDefaults(const StockDefaults& defaults)
{
    stockDefaults() = defaults;
}

const StockDefaults& CZelvaneDoc::GetStockDefaults()
{
    return stockDefaults();
}

CZelvaneDoc::CZelvaneDoc()
    : CLabelDocument(stockDefaults())
{
}

const CLabelStock& CZelvaneDoc::StockOfPage(int page) const
{
    if (page == discPage)
        return m_stockDisc;
    // Any page that is neither disc nor back gets the front and inside stock.
    return page == backPage ? m_stockBack : m_stockFrontInside;
}

void CZelvaneDoc::StartHistory()
{
    ClearHistory();
    // This first snapshot is the state that undo can return to but not pass.
    CheckPoint(kDocument);
    // An opened document's backgrounds are in no snapshot: they become the history's base.
    for (CCoverPage& page : m_pages)
        if (page.m_pBackground)
            KeepBackgroundBase(&page);
}

BOOL CZelvaneDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    StartHistory();
    return TRUE;
}

BOOL CZelvaneDoc::OnOpenDocument(LPCTSTR path)
{
    if (!CDocument::OnOpenDocument(path))
        return FALSE;
    StartHistory();
    return TRUE;
}

void CZelvaneDoc::DeleteContents()
{
    CLabelDocument::DeleteContents();
    CDocument::DeleteContents();
}

void CZelvaneDoc::Serialize(CArchive& ar)
{
    CLabelDocument::Serialize(ar);
}

void CZelvaneDoc::CheckPointForProperty()
{
    CCoverPage* page = m_pCurPage;
    if (!page->m_selection.IsEmpty())
        CheckPointWithBackgrounds({ page });
    else
        CheckPoint(kBackground, page, page->m_objects.IsEmpty());
}

void CZelvaneDoc::SerializeUndoState(CArchive& ar, CUndoSnapshot* snapshot)
{
    if (snapshot->IsDocument()) {
        if (ar.IsStoring()) {
            // One bit per page: backgrounds on pages 0 and 2 give 1 | 4 = 5. SnapshotHadBackground
            // reads the mask back.
            snapshot->m_dwBackgrounds = 0;
            for (int i = 0; i < 4; ++i)
                if (m_pages[i].m_pBackground)
                    snapshot->m_dwBackgrounds |= 1u << i;
        }
        if (ar.IsStoring()) {
            CLabelDocument::Serialize(ar, FALSE);
            return;
        }
        // A snapshot that cannot be read whole leaves the document as it was.
        try {
            CLabelDocument::Serialize(ar, FALSE);
        } catch (...) {
            PutHeldBack();
            throw;
        }
        // Only here, with the load complete, are the replaced objects and tracks deleted.
        DropHeld();
        return;
    }
    if (!snapshot->IsBackground())
        return;
    // The picture goes with its class, so the snapshot reads back whatever the page held.
    CCoverPage* page = snapshot->m_pPage;
    if (ar.IsStoring()) {
        if (page->m_pBackground)
            ar.WriteObject(page->m_pBackground);
        return;
    }
    // Storing writes nothing for a page without a background, so an empty file means there was
    // none.
    if (snapshot->m_pFile->GetLength() == 0) {
        page->SetBackgroundImage(nullptr);
        return;
    }
    CObject* object = ar.ReadObject(nullptr);
    auto* image = static_cast<CBaseObject*>(AfxDynamicDownCast(RUNTIME_CLASS(CBaseObject), object));
    // ReadObject was given no class to expect, so the cast checks it. An object of another class
    // has no owner yet and is deleted before the throw.
    if (!image) {
        delete object;
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    page->SetBackgroundImage(image);
}

void CZelvaneDoc::RestoreBackground(CUndoSnapshot* snapshot, BOOL remove)
{
    if (remove) {
        snapshot->m_pPage->SetBackgroundImage(nullptr);
        return;
    }
    // The file is read from its start, wherever the last write or read left its position.
    snapshot->m_pFile->Seek(0, CFile::begin);
    CArchiveShelf::Scope shelf(snapshot->m_shelf);
    CArchive ar(snapshot->m_pFile, CArchive::load, 4096);
    SerializeUndoState(ar, snapshot);
    ar.Close();
}

void CZelvaneDoc::ResetContents()
{
    // Held, not deleted: the snapshot's load may fail.
    DropHeld();
    auto held = std::make_unique<HeldContents>();
    for (int i = 0; i < 4; ++i) {
        CCoverPage& page = m_pages[i];
        // The pointers move from list to list, so the held selection still refers to the held
        // objects. Page backgrounds are not held and stay where they are.
        while (!page.m_objects.IsEmpty())
            held->objects[i].AddTail(page.m_objects.RemoveHead());
        while (!page.m_selection.IsEmpty())
            held->selection[i].AddTail(page.m_selection.RemoveHead());
        held->colours[i] = page.m_crBackground;
        held->widths[i] = page.m_nWidth;
        held->heights[i] = page.m_nHeight;
        page.m_crBackground = RGB(255, 255, 255);
    }
    // The new vector is empty, so the swap also leaves the document without tracks.
    held->tracks.swap(m_tracks);
    held->albumTitle = m_strAlbumTitle;
    held->albumArtist = m_strAlbumArtist;
    held->albumYear = m_strAlbumYear;
    held->stocks[0] = m_stockDisc;
    held->stocks[1] = m_stockFrontInside;
    held->stocks[2] = m_stockBack;
    m_pHeld = std::move(held);
}

void CZelvaneDoc::PutHeldBack()
{
    if (!m_pHeld)
        return;
    HeldContents& held = *m_pHeld;
    for (int i = 0; i < 4; ++i) {
        CCoverPage& page = m_pages[i];
        // The selection points into the object list, so it is emptied before those objects are
        // deleted.
        page.m_selection.RemoveAll();
        DeleteObjects(page.m_objects);
        while (!held.objects[i].IsEmpty())
            page.m_objects.AddTail(held.objects[i].RemoveHead());
        while (!held.selection[i].IsEmpty())
            page.m_selection.AddTail(held.selection[i].RemoveHead());
        page.m_crBackground = held.colours[i];
        page.m_nWidth = held.widths[i];
        page.m_nHeight = held.heights[i];
    }
    // The loaded tracks go before the swap; left in the held vector they would leak, since it does
    // not delete what its pointers refer to.
    DeleteTracks();
    m_tracks.swap(held.tracks);
    m_strAlbumTitle = held.albumTitle;
    m_strAlbumArtist = held.albumArtist;
    m_strAlbumYear = held.albumYear;
    m_stockDisc = held.stocks[0];
    m_stockFrontInside = held.stocks[1];
    m_stockBack = held.stocks[2];
    m_pHeld.reset();
}

void CZelvaneDoc::DropHeld()
{
    if (!m_pHeld)
        return;
    // The held selection names these same objects, so deleting through the object lists alone
    // frees each once.
    for (CObList& objects : m_pHeld->objects)
        DeleteObjects(objects);
    for (CTrackInfo* track : m_pHeld->tracks)
        delete track;
    m_pHeld.reset();
}

BOOL CZelvaneDoc::SnapshotHadBackground(const CUndoSnapshot* document, const CCoverPage* page) const
{
    const int index = PageIndex(page);
    // The index is tested before the shift, as shifting by a negative count is undefined. With
    // mask 5, page 2 tests 5 & 4 and gives TRUE, page 1 tests 5 & 2 and gives FALSE.
    return index >= 0 && (document->m_dwBackgrounds & (1u << index)) != 0;
}
