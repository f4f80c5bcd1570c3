// CSplitterWnd: creation of the grid and its panes, pane access, and the layout of the panes.
#include "platform/mfc/frame/SplitterWnd.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/AfxGdi.h"

#include <algorithm>

// Divides one window into a grid of child panes and sizes them from stored row and column figures.
// CreateStatic fixes the grid, CreateView fills one cell at a time, and RecalcLayout turns the
// ideal sizes into current sizes and moves the panes. A pane is found by its child id alone, with
// no pointer kept, so a cell whose window is gone simply reads as empty. Changes to the ideal or
// minimum sizes show only after the next RecalcLayout, which OnSize also calls.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    // The limit of 16 follows from the pane ids: with row * 16 + col, a column 16 in row 0 would
    // have the same id as column 0 in row 1.
    if (!parent || rows < 1 || cols < 1 || rows > MaxPanes || cols > MaxPanes || m_hWnd)
        return FALSE;
    // The counts and size tables are set before the window is made, because a size message during
    // creation already runs the layout over them.
    m_nRows = rows;
    m_nCols = cols;
    m_rowInfo.assign(rows, Info {});
    m_colInfo.assign(cols, Info {});
    CRect client;
    parent->GetClientRect(&client);
    LPCTSTR cls
        = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    if (!CreateEx(0, cls, nullptr, style | WS_CHILD, client, parent, id)) {
        m_nRows = m_nCols = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* viewClass, SIZE size, CCreateContext* context)
{
    // A cell that already has a pane is refused, since a second child with the same id could not
    // be told apart.
    if (!m_hWnd || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || !viewClass || GetPane(row, col))
        return FALSE;
    // Panes in a row share its height, so the last one created decides: heights 50 and then 80 in
    // row 0 leave 80.
    m_rowInfo[row].ideal = size.cy;
    m_colInfo[col].ideal = size.cx;
    auto* pane = dynamic_cast<CWnd*>(viewClass->CreateObject());
    if (!pane)
        return FALSE;
    // The pane starts in the top left corner; its real place comes with the next RecalcLayout,
    // which is not called here.
    CRect rect(0, 0, size.cx, size.cy);
    if (!pane->CreateEx(
            0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, IdFromRowCol(row, col), context)) {
        // A pane whose window never came is still ours.
        if (!pane->m_hWnd)
            delete pane;
        return FALSE;
    }
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (!m_hWnd || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return nullptr;
    return GetDlgItem(IdFromRowCol(row, col));
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col)
{
    // When nothing matches, row and col are left untouched; either pointer may be null.
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (wnd && GetPane(r, c) == wnd) {
                if (row)
                    *row = r;
                if (col)
                    *col = c;
                return TRUE;
            }
    return FALSE;
}

namespace
{
template <class Infos> void readInfo(const Infos& infos, int index, int& current, int& minimum)
{
    // An index outside the table gives zeros instead of an error.
    current = minimum = 0;
    if (index >= 0 && index < (int)infos.size()) {
        current = infos[(size_t)index].current;
        minimum = infos[(size_t)index].minimum;
    }
}

template <class Infos> void writeInfo(Infos& infos, int index, int ideal, int minimum)
{
    if (index >= 0 && index < (int)infos.size()) {
        // Negative sizes are stored as 0, so the layout does not meet them.
        infos[(size_t)index].ideal = std::max(ideal, 0);
        infos[(size_t)index].minimum = std::max(minimum, 0);
    }
}
} // namespace

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    readInfo(m_rowInfo, row, cyCur, cyMin);
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    writeInfo(m_rowInfo, row, cyIdeal, cyMin);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    readInfo(m_colInfo, col, cxCur, cxMin);
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    writeInfo(m_colInfo, col, cxIdeal, cxMin);
}

void CSplitterWnd::layoutAxis(
    std::vector<Info>& infos, int extent, int gap, int border, std::vector<int>& starts) const
{
    // Two rows with ideals 50 and 80, extent 200, gap 7 and border 2: the first starts at 2 with
    // size 50, the next position is 2 + 50 + 2 + 7 = 61, and the second starts at 63 and takes 200
    // - 63 - 2 = 135.
    starts.assign(infos.size(), 0);
    int pos = 0;
    for (size_t i = 0; i < infos.size(); ++i) {
        const int start = pos + border;
        const int room = std::max(extent - start - border, 0);
        // The last entry ignores its ideal and fills the room; the others are cut to what is left,
        // down to 0.
        int size = i + 1 == infos.size() ? room : std::min(infos[i].ideal, room);
        // A pane smaller than its minimum is folded away.
        if (size < infos[i].minimum)
            size = 0;
        // A folded pane keeps its borders and gap, so the ones after it do not close up
        // completely.
        infos[i].current = size;
        starts[i] = start;
        pos = start + size + border + gap;
    }
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    std::vector<int> tops, lefts;
    // Rows and columns are worked out independently; each pane then combines its row's top and
    // height with its column's left and width.
    layoutAxis(m_rowInfo, client.Height(), m_cySplitterGap, m_cyBorder, tops);
    layoutAxis(m_colInfo, client.Width(), m_cxSplitterGap, m_cxBorder, lefts);
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (CWnd* pane = GetPane(r, c))
                pane->SetWindowPos(nullptr, client.left + lefts[c], client.top + tops[r],
                    m_colInfo[c].current, m_rowInfo[r].current, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The call is virtual, so a derived class with its own layout is also served on resizing.
    RecalcLayout();
}
