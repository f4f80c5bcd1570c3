/*
 * Reads label stocks from INI files into CLabelStock records. ReadLabelStock finds the file
 * through ResolveStockPath, then fills one CStockLabel per "label.N" section, with StockPlaceRect
 * working out each rectangle. The first label of the wanted kind supplies the paper, label and
 * hole sizes for the whole stock. When there is none, the path is emptied and the earlier sizes
 * stay.
 */
#include "labeldoc/document/LabelStock.h"

#include "labeldoc/document/StockIni.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/win/Files.h"

#include <algorithm>
#include <string>

CStockLabel::CStockLabel()
    : m_rcLabel { 0, 0, 0, 0 }
    , m_rcPreview { 0, 0, 0, 0 }
{
}

void CLabelStock::SetLabelCount(int count)
{
    // Keeps loops over the count inside the m_labels array: a file that claims 20 labels gives 12.
    m_nLabelCount = std::clamp(count, 0, kMaxLabels);
}

CString StockFolder()
{
    return CString(platform::ProgramFolder() + "label stock/");
}

namespace
{
bool isFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

int StockCoordinate(const StockIni& ini, const std::string& section, const std::string& key, int fallback)
{
    return std::clamp(ini.number(section, key, fallback), -kMaxCoordinate, kMaxCoordinate);
}

RECT StockPlaceRect(const StockIni& ini, const std::string& section, int paperWidth, int paperHeight)
{
    const int width = std::max(0, StockCoordinate(ini, section, "width", 0));
    const int height = std::max(0, StockCoordinate(ini, section, "height", 0));
    int left = StockCoordinate(ini, section, "left offset", -1);
    int top = StockCoordinate(ini, section, "top offset", -1);
    // -1 stands for a missing offset, so a stored -1 is treated the same way. The place is then
    // measured from the far edge: paper 21500, right offset 4000 and width 12000 give left = 5500.
    if (left == -1)
        left = paperWidth - StockCoordinate(ini, section, "right offset", 0) - width;
    if (top == -1)
        top = paperHeight - StockCoordinate(ini, section, "bottom offset", 0) - height;
    return RECT { left, top, left + width, top + height };
}

CString ResolveStockPath(const CString& stored)
{
    const std::string path = platform::LocalPath(std::string((LPCTSTR)stored, size_t(stored.GetLength())));
    if (path.empty() || isFile(path))
        return CString(path);
    // A path from elsewhere is tried again by its last two parts: "/x/label stock/disc/a.ini"
    // becomes "disc/a.ini" under the stock folder. With only one '/', as in "disc/a.ini", the
    // whole path is the tail. If that is no file either, the local form of the stored path is
    // returned.
    const size_t last = path.find_last_of('/');
    if (last == std::string::npos || last == 0)
        return CString(path);
    const size_t before = path.find_last_of('/', last - 1);
    const std::string tail = path.substr(before == std::string::npos ? 0 : before + 1);
    const std::string shipped = std::string((LPCTSTR)StockFolder()) + tail;
    return CString(isFile(shipped) ? shipped : path);
}

void ReadLabelStock(CLabelStock& stock, const CString& path, const CString& wantedKind)
{
    StockIni ini;
    const CString resolved = ResolveStockPath(path);
    ini.load(std::string((LPCTSTR)resolved, size_t(resolved.GetLength())));
    stock.m_strPath = resolved;
    stock.m_strName = CString(ini.text("general", "name", ""));
    const int paperWidth = StockCoordinate(ini, "general", "paper width", 21500);
    const int paperHeight = StockCoordinate(ini, "general", "paper height", 27900);
    const int labelNumber = ini.number("general", "label number", 0);
    auto unknown = [&stock] {
        stock.m_strPath.Empty();
        stock.m_strName = "unknow";
    };
    // Leaving here keeps the old label count and entries as well as the sizes.
    if (labelNumber <= 0) {
        unknown();
        return;
    }
    stock.SetLabelCount(labelNumber);
    const std::string wanted((LPCTSTR)wantedKind, size_t(wantedKind.GetLength()));
    int first = -1;
    for (int i = 0; i < stock.m_nLabelCount; ++i) {
        // Sections count from 1, the array from 0.
        const std::string section = "label." + std::to_string(i + 1);
        CStockLabel& label = stock.m_labels[i];
        const std::string kind = ini.text(section, "source.1", "unknow");
        label.m_strKind = CString(kind);
        label.m_bUseForPrint = kind == wanted;
        label.m_rcLabel = StockPlaceRect(ini, section, paperWidth, paperHeight);
        const int width = label.m_rcLabel.right - label.m_rcLabel.left;
        const int height = label.m_rcLabel.bottom - label.m_rcLabel.top;
        // Later labels of the same kind are still marked for print, but do not change the sizes.
        if (label.m_bUseForPrint && first < 0) {
            first = i;
            stock.m_nPaperWidth = paperWidth;
            stock.m_nPaperHeight = paperHeight;
            stock.m_nLabelWidth = width;
            stock.m_nLabelHeight = height;
            stock.m_nHoleWidth = std::max(0, StockCoordinate(ini, section, "hole.1.width", 0));
            stock.m_nHoleHeight = std::max(0, StockCoordinate(ini, section, "hole.1.height", 0));
        }
    }
    // By now the count and the entries are already those of the new file; only the sizes are still
    // the earlier ones.
    if (first < 0)
        unknown();
}
