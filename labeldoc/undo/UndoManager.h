#pragma once
// Undo and redo by snapshots of the document's state: kind 0 holds the whole document
// without background pictures, kind 1 one page's background. The head of the undo list is
// the current state. Restoring a point gives the whole document of that point: the objects
// of the nearest document snapshot at or below it and each page's background from the
// nearest background snapshot of that page at or below it (else as the document snapshot
// says). Snapshots dropped off the bottom of the list are folded into a base (at most one
// document snapshot and one background snapshot per page), so the oldest reachable point
// still restores whole.
#include "labeldoc/undo/ArchiveShelf.h"
#include "platform/mfc/afxarch.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxfile.h"

#include <vector>

class CCoverPage;

class CUndoSnapshot : public CObject
{
public:
    CUndoSnapshot(int kind, CCoverPage* page, BOOL noObjects, CMemFile* file);
    ~CUndoSnapshot() override;
    CUndoSnapshot(const CUndoSnapshot&) = delete;
    CUndoSnapshot& operator=(const CUndoSnapshot&) = delete;

    bool IsDocument() const { return m_nKind == 0 && !m_pPage; }
    bool IsBackground() const { return m_nKind == 1 && m_pPage; }

    int m_nKind;
    BOOL m_bNoObjects; // kind 1: the page had no objects
    CMemFile* m_pFile; // owned
    // What the archived state holds by reference (the pictures, shared, not copied).
    CArchiveShelf m_shelf;
    CCoverPage* m_pPage; // kind 1: the page whose background is held
    DWORD m_dwBackgrounds = 0; // kind 0: bit i set when page i had a background
    // Kind 0: background snapshots taken at the same point (page backgrounds changed
    // together with the objects); owned.
    std::vector<CUndoSnapshot*> m_attached;
};

class CUndoManager
{
public:
    enum { kDocument = 0, kBackground = 1 };

    CUndoManager() = default;
    virtual ~CUndoManager();
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    // Pushes a snapshot of the current state and empties the redo list (after the change).
    void CheckPoint(int kind, CCoverPage* page = nullptr, BOOL noObjects = FALSE);
    // A document snapshot that also holds these pages' backgrounds, pushed as one step.
    void CheckPointWithBackgrounds(const std::vector<CCoverPage*>& pages);
    // A snapshot of the current state, not yet in a list; null while suspended.
    CUndoSnapshot* MakeSnapshot(int kind, CCoverPage* page = nullptr, BOOL noObjects = FALSE);
    // Adds at the head, folding the oldest into the base beyond the limit.
    void PushUndo(CUndoSnapshot* snapshot);
    // Empties the redo list.
    void ClearList();
    // Empties both lists and the base.
    void ClearHistory();
    // Keeps the page's current background as the base below the history (a new or opened
    // document's backgrounds, which no snapshot holds).
    void KeepBackgroundBase(CCoverPage* page);
    // Loads the whole document of that point of the undo list.
    void Restore(CUndoSnapshot* snapshot);

    BOOL CanUndo() const { return m_undo.GetCount() > 1; }
    BOOL CanRedo() const { return !m_redo.IsEmpty(); }
    // Steps back or forward; FALSE when there was nothing to do, or when that state could not
    // be rebuilt (the document and the lists then stay as they were).
    BOOL Undo();
    BOOL Redo();

    CObList m_undo; // newest at the head; the head is the current state
    CObList m_redo; // most recently undone at the head
    int m_nGrowth = 0x20000;
    int m_nLimit = 20;
    int m_nSuspend = 0;

protected:
    // Stores the state a snapshot holds, or loads it.
    virtual void SerializeUndoState(CArchive& ar, CUndoSnapshot* snapshot) = 0;
    // Puts a background snapshot back (a snapshot without bytes removes it), or removes the
    // page's background.
    virtual void RestoreBackground(CUndoSnapshot* snapshot, BOOL remove) = 0;
    // Empties the objects, colours and tracks before a document snapshot loads; backgrounds
    // stay.
    virtual void ResetContents() = 0;
    // Whether the page had a background when the document snapshot was taken.
    virtual BOOL SnapshotHadBackground(const CUndoSnapshot* document, const CCoverPage* page) const = 0;

private:
    void Load(CUndoSnapshot* snapshot);
    void FoldTail();
    void FoldIntoBase(CUndoSnapshot* snapshot);

    CObList m_base; // folded snapshots, newest first
};

void DeleteSnapshots(CObList& list);
