#include "labeldoc/docclass/ZelvaneDoc.h"

namespace
{
StockDefaults& stockDefaults()
{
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

void CZelvaneDoc::DeleteContents()
{
    CLabelDocument::DeleteContents();
    CDocument::DeleteContents();
}

void CZelvaneDoc::Serialize(CArchive& ar)
{
    CLabelDocument::Serialize(ar);
}
