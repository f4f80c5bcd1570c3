/*
 * Keeps undo history as archived snapshots and rebuilds the document from them. The head of m_undo
 * is the current state: Undo moves it to m_redo and restores the entry below, and Redo brings it
 * back. Entries pushed out at the tail fold into m_base, which keeps the latest folded one per
 * kind and page. Restore therefore searches the undo list from the chosen point and then the base,
 * combining one document snapshot with separate background snapshots.
 */
#include "labeldoc/undo/UndoManager.h"

#include <memory>
#include <vector>

// Takes ownership of file but only refers to page, which the destructor leaves alone. Without a
// page, noObjects is dropped.
CUndoSnapshot::CUndoSnapshot(int kind, CCoverPage* page, BOOL noObjects, CMemFile* file)
    : m_nKind(kind)
    , m_bNoObjects(page ? noObjects : FALSE)
    , m_pFile(file)
    , m_pPage(page)
{
}

CUndoSnapshot::~CUndoSnapshot()
{
    delete m_pFile;
    for (CUndoSnapshot* attached : m_attached)
        delete attached;
}

void DeleteSnapshots(CObList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        delete list.GetNext(pos);
    list.RemoveAll();
}

CUndoManager::~CUndoManager()
{
    ClearHistory();
}

// The caller owns the result, which is null while snapshots are suspended.
CUndoSnapshot* CUndoManager::MakeSnapshot(int kind, CCoverPage* page, BOOL noObjects)
{
    if (m_nSuspend > 0)
        return nullptr;
    // Nothing reaches a list before the state is written: a failure leaves them unchanged.
    auto snapshot = std::make_unique<CUndoSnapshot>(kind, page, noObjects, new CMemFile(UINT(m_nGrowth)));
    snapshot->m_pFile->Seek(0, CFile::begin);
    // The archive may hold only indexes into this shelf, so the shelf lives in the snapshot and
    // Load opens the same one.
    CArchiveShelf::Scope shelf(snapshot->m_shelf);
    CArchive ar(snapshot->m_pFile, CArchive::store, 4096);
    SerializeUndoState(ar, snapshot.get());
    // Writes out what is still in the archive's buffer; the file is complete only after this.
    ar.Close();
    return snapshot.release();
}

void CUndoManager::CheckPoint(int kind, CCoverPage* page, BOOL noObjects)
{
    CUndoSnapshot* snapshot = MakeSnapshot(kind, page, noObjects);
    if (!snapshot)
        return;
    PushUndo(snapshot);
    ClearList();
}

void CUndoManager::CheckPointWithBackgrounds(const std::vector<CCoverPage*>& pages)
{
    std::unique_ptr<CUndoSnapshot> snapshot(MakeSnapshot(kDocument));
    if (!snapshot)
        return;
    // Attached snapshots travel with the document snapshot, so undo treats them all as one step.
    for (CCoverPage* page : pages)
        snapshot->m_attached.push_back(MakeSnapshot(kBackground, page));
    PushUndo(snapshot.release());
    ClearList();
}

void CUndoManager::PushUndo(CUndoSnapshot* snapshot)
{
    // With a limit of 10, the list grows to eleven entries: the current state and ten to go back
    // to. The next push folds one first.
    if (m_undo.GetCount() > m_nLimit)
        FoldTail();
    m_undo.AddHead(snapshot);
}

void CUndoManager::ClearList()
{
    DeleteSnapshots(m_redo);
}

void CUndoManager::ClearHistory()
{
    DeleteSnapshots(m_undo);
    DeleteSnapshots(m_redo);
    DeleteSnapshots(m_base);
}

void CUndoManager::KeepBackgroundBase(CCoverPage* page)
{
    if (CUndoSnapshot* snapshot = MakeSnapshot(kBackground, page))
        FoldIntoBase(snapshot);
}

void CUndoManager::FoldTail()
{
    if (!m_undo.IsEmpty())
        FoldIntoBase(static_cast<CUndoSnapshot*>(m_undo.RemoveTail()));
}

void CUndoManager::FoldIntoBase(CUndoSnapshot* snapshot)
{
    for (CUndoSnapshot* attached : snapshot->m_attached)
        FoldIntoBase(attached);
    // The base owns the attached snapshots now; left here, they would be deleted twice.
    snapshot->m_attached.clear();
    if (!snapshot->IsDocument() && !snapshot->IsBackground()) {
        delete snapshot; // holds no state
        return;
    }
    // It replaces the base of the same kind (and page), and is newer than the rest.
    for (POSITION pos = m_base.GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the entry at the kept position can be removed without losing
        // the walk.
        POSITION at = pos;
        auto* old = static_cast<CUndoSnapshot*>(m_base.GetNext(pos));
        if (old->m_nKind == snapshot->m_nKind && old->m_pPage == snapshot->m_pPage) {
            m_base.RemoveAt(at);
            delete old;
        }
    }
    m_base.AddHead(snapshot);
}

void CUndoManager::Load(CUndoSnapshot* snapshot)
{
    snapshot->m_pFile->Seek(0, CFile::begin);
    CArchiveShelf::Scope shelf(snapshot->m_shelf);
    CArchive ar(snapshot->m_pFile, CArchive::load, 4096);
    SerializeUndoState(ar, snapshot);
    ar.Close();
}

void CUndoManager::Restore(CUndoSnapshot* snapshot)
{
    // Walk from the point down through the list and the base: the first document snapshot,
    // and each page's first background snapshot, noting whether it is newer than the
    // document snapshot.
    struct Background {
        CUndoSnapshot* snapshot;
        bool newer;
    };
    CUndoSnapshot* document = nullptr;
    std::vector<Background> backgrounds;
    auto visitBackground = [&](CUndoSnapshot* s) {
        // The walk runs from newest to oldest, so the first snapshot met for a page wins.
        for (const Background& b : backgrounds)
            if (b.snapshot->m_pPage == s->m_pPage)
                return;
        backgrounds.push_back({ s, document == nullptr });
    };
    auto visit = [&](CUndoSnapshot* s) {
        if (s->IsDocument()) {
            // Visited before the document is noted, so backgrounds attached to the chosen document
            // snapshot count as newer.
            for (CUndoSnapshot* attached : s->m_attached)
                visitBackground(attached);
            if (!document)
                document = s;
        } else if (s->IsBackground()) {
            visitBackground(s);
        }
    };
    // Entries above the point are later states and are skipped. A snapshot outside the list is
    // visited alone, then the base.
    POSITION pos = m_undo.Find(snapshot);
    if (!pos)
        visit(snapshot);
    while (pos)
        visit(static_cast<CUndoSnapshot*>(m_undo.GetNext(pos)));
    for (pos = m_base.GetHeadPosition(); pos;)
        visit(static_cast<CUndoSnapshot*>(m_base.GetNext(pos)));

    if (document) {
        ResetContents();
        Load(document);
    }
    // Say the walk meets page A's background, the document, then page B's background. A's is
    // restored regardless, B's only if that document snapshot had a background for B.
    for (const Background& b : backgrounds) {
        // An older background counts only when the document still had one then.
        if (b.newer || !document || SnapshotHadBackground(document, b.snapshot->m_pPage))
            RestoreBackground(b.snapshot, FALSE);
    }
}

BOOL CUndoManager::Undo()
{
    if (!CanUndo())
        return FALSE;
    // Moved first, because Restore starts from the new head.
    m_redo.AddHead(m_undo.RemoveHead());
    try {
        Restore(static_cast<CUndoSnapshot*>(m_undo.GetHead()));
    } catch (CException* e) {
        // The state could not be rebuilt: the document kept the current one, so does the list.
        e->Delete();
        m_undo.AddHead(m_redo.RemoveHead());
        return FALSE;
    }
    return TRUE;
}

BOOL CUndoManager::Redo()
{
    if (!CanRedo())
        return FALSE;
    auto* snapshot = static_cast<CUndoSnapshot*>(m_redo.RemoveHead());
    // Unlike CheckPoint, this leaves m_redo alone, so further steps can still be redone.
    PushUndo(snapshot);
    try {
        Restore(snapshot);
    } catch (CException* e) {
        e->Delete();
        m_redo.AddHead(m_undo.RemoveHead());
        return FALSE;
    }
    return TRUE;
}
