#pragma once
// CSplitterWnd: a static splitter, a window divided into a grid of panes (rows x columns) made
// once at creation. Each pane is a child window with the id AFX_IDW_PANE_FIRST + 16 * row + col.
// The panes share the splitter's size by their ideal row heights and column widths, the last
// row and column taking what is left. Split bars are not dragged here: derived classes that
// want a fixed layout set the bar and border sizes to 0 and replace RecalcLayout.
#include "platform/mfc/afxres.h"
#include "platform/mfc/docview/View.h"

#include <vector>

class CSplitterWnd : public CWnd
{
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    enum { MaxPanes = 16 };

    // 1..16 rows and columns; fails for other counts or without a parent.
    virtual BOOL CreateStatic(
        CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = AFX_IDW_PANE_FIRST);
    // Makes a pane of `viewClass` (any dynamically creatable window class) with the creation
    // context; `size` is its initial width and height, which also become the ideal column width
    // and row height.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* viewClass, SIZE size, CCreateContext* context);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
    BOOL IsChildPane(CWnd* wnd, int* row, int* col);

    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);

    // Places the panes in the client area from the ideal sizes.
    virtual void RecalcLayout();

    afx_msg void OnSize(UINT type, int cx, int cy);

protected:
    struct Info {
        int ideal = 0;
        int minimum = 0;
        int current = 0;
    };
    // Sizes the rows or columns along `extent` and gives their starting offsets.
    void layoutAxis(
        std::vector<Info>& infos, int extent, int bar, int border, std::vector<int>& starts) const;

    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<Info> m_rowInfo;
    std::vector<Info> m_colInfo;

public:
    // Split-bar width and height, the gap between panes, and the border around each pane.
    int m_cxSplitter = 7;
    int m_cySplitter = 7;
    int m_cxSplitterGap = 7;
    int m_cySplitterGap = 7;
    int m_cxBorder = 2;
    int m_cyBorder = 2;

    DECLARE_MESSAGE_MAP()
};
