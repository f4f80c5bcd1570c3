#pragma once
// The label designer's document class: the label document's contents under the class
// library's document (new, open and save through Serialize, the modified flag).
#include "labeldoc/document/LabelDocument.h"
#include "platform/mfc/afxwin.h"

class CZelvaneDoc : public CDocument, public CLabelDocument
{
    DECLARE_DYNCREATE(CZelvaneDoc)
public:
    CZelvaneDoc();

    void DeleteContents() override;
    void Serialize(CArchive& ar) override;

    // The stocks and face flags new documents start with; the settings set them at start-up.
    static void SetStockDefaults(const StockDefaults& defaults);
    static const StockDefaults& GetStockDefaults();
};
