// Fuzz target: a label-stock file. The input is the file; a document reads it as the stock of
// each of its three faces, as it reads the stocks named in the settings. Every stock must come
// out within its bounds: at most 12 places, none of negative size, sizes within the sheet's
// coordinate range.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/document/StockIni.h"
#include "labeldoc/objects/Numbers.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <string>

namespace
{
void checkStock(const CLabelStock& stock)
{
    fuzzCheck(stock.m_nLabelCount >= 0 && stock.m_nLabelCount <= CLabelStock::kMaxLabels);
    for (int i = 0; i < stock.m_nLabelCount; ++i) {
        const RECT& r = stock.m_labels[i].m_rcLabel;
        fuzzCheck(r.right >= r.left && r.bottom >= r.top);
        fuzzCheck(r.right - r.left <= kMaxCoordinate && r.bottom - r.top <= kMaxCoordinate);
    }
    fuzzCheck(stock.m_nLabelWidth >= 0 && stock.m_nLabelHeight >= 0);
    fuzzCheck(stock.m_nHoleWidth >= 0 && stock.m_nHoleHeight >= 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = InputFile::write(data, size, ".ini");
    if (!path)
        return 0;
    CLabelDocument doc(StockDefaults { path, path, path });
    checkStock(doc.m_stockDisc);
    checkStock(doc.m_stockFrontInside);
    checkStock(doc.m_stockBack);

    // The reader's own parse, looked up as the stock reader looks: any section, any key.
    StockIni ini;
    ini.parse(std::string(reinterpret_cast<const char*>(data), size));
    const RECT place = StockPlaceRect(ini, "label.1", 21000, 29700);
    fuzzCheck(place.right >= place.left && place.bottom >= place.top);
    return 0;
}
