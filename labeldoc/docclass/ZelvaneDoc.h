#pragma once
// The label designer's document class: the label document's contents under the class
// library's document (new, open and save through Serialize, the modified flag), with undo
// and redo by snapshots.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/undo/UndoManager.h"
#include "platform/mfc/afxwin.h"

#include <memory>
#include <vector>

class CZelvaneDoc : public CDocument, public CLabelDocument, public CUndoManager
{
    DECLARE_DYNCREATE(CZelvaneDoc)
public:
    CZelvaneDoc();

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR path) override;
    void DeleteContents() override;
    void Serialize(CArchive& ar) override;

    // The checkpoint after a change made through the property bar, the gallery or the image
    // browser: the whole document when the page has selected objects (with the page's
    // background, which the change may have set), else the page's background.
    void CheckPointForProperty();

    int CurrentPageIndex() const { return PageIndex(m_pCurPage); }
    // The stock whose labels the page shows: disc, front and inside, back.
    const CLabelStock& StockOfPage(int page) const;

    // The stocks and face flags new documents start with; the settings set them at start-up.
    static void SetStockDefaults(const StockDefaults& defaults);
    static const StockDefaults& GetStockDefaults();

protected:
    void SerializeUndoState(CArchive& ar, CUndoSnapshot* snapshot) override;
    void RestoreBackground(CUndoSnapshot* snapshot, BOOL remove) override;
    void ResetContents() override;
    BOOL SnapshotHadBackground(const CUndoSnapshot* document, const CCoverPage* page) const override;

private:
    // The contents a document snapshot replaces, held until the snapshot has loaded whole.
    struct HeldContents {
        CObList objects[4];
        CObList selection[4];
        COLORREF colours[4] {};
        std::vector<CTrackInfo*> tracks;
        CString albumTitle, albumArtist, albumYear;
        CLabelStock stocks[3];
        int widths[4] {}, heights[4] {};
    };

    void StartHistory();
    // After a failed load: the loaded part goes, the held contents come back.
    void PutHeldBack();
    void DropHeld();

    std::unique_ptr<HeldContents> m_pHeld;
};
