#pragma once
// Label stocks: sheets of pre-cut labels described by INI files in the program's
// "label stock" folder ("disc", "front inside", "back").
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/Geometry.h"

#include <string>

class StockIni;

class CStockLabel
{
public:
    CStockLabel();
    BOOL m_bUseForPrint = TRUE;
    RECT m_rcLabel; // on the sheet, 0.01 mm from its top-left corner, y down
    RECT m_rcPreview; // pixels of the preview that drew it last
    CString m_strKind; // "cd disc", "cd jewel front", "cd jewel back"
};

class CLabelStock
{
public:
    static constexpr int kMaxLabels = 12;

    CString m_strPath; // empty when reading failed
    CString m_strName;
    CString m_strKind;
    int m_nPaperWidth = 0;
    int m_nPaperHeight = 0;
    int m_nLabelWidth = 0;
    int m_nLabelHeight = 0;
    int m_nHoleWidth = 0;
    int m_nHoleHeight = 0;
    BOOL m_bPrintBorder = FALSE;
    BOOL m_bPrintFoldLines = FALSE;
    BOOL m_bPrintThisFace = TRUE;
    BOOL m_bPrinted = FALSE;
    int m_nLabelCount = 0; // 0 to kMaxLabels
    CStockLabel m_labels[kMaxLabels];

    // The count clamped to the places there are.
    void SetLabelCount(int count);
};

// The shipped stocks' folder: "label stock/" beside the program.
CString StockFolder();
// Where a stored stock path is read from: the path itself when it names a file, else its
// last two components (kind folder and file, '\' or '/' separated) under StockFolder().
CString ResolveStockPath(const CString& stored);
// Reads the stock for the wanted kind (the record's kind is set by the caller). A file that
// cannot be read, has no label places or none of the kind leaves the sizes as they were,
// an empty path and the name "unknow".
void ReadLabelStock(CLabelStock& stock, const CString& path, const CString& wantedKind);

// A coordinate of a stock file kept within kMaxCoordinate of 0.
int StockCoordinate(const StockIni& ini, const std::string& section, const std::string& key, int fallback);
// The rectangle of a place ("label.N" section) on the sheet: width and height at least 0, at
// "left offset" and "top offset", or else from "right offset" and "bottom offset".
RECT StockPlaceRect(const StockIni& ini, const std::string& section, int paperWidth, int paperHeight);
