/*
 * Draws a stock sheet from its ini file and fills the CLabelStock record from the same values.
 * DrawStock keeps the path and the record pointer and draws at once if there is a window; OnPaint
 * runs the same draw, so a repaint reads the file again. Drawing also stores the client rectangle
 * of each place, which OnLButtonDown later tests against the click. The preview does not own the
 * record, which must stay alive as long as the preview can paint.
 */
#include "labelapp/printdlg/LabelStockPreview.h"

#include "labeldoc/document/StockIni.h"
#include "platform/mfc/gdi/WinGdi.h"

#include <algorithm>
#include <string>

BEGIN_MESSAGE_MAP(CLabelStockPreview, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace
{
std::string text(const CString& s)
{
    return std::string((LPCTSTR)s, size_t(s.GetLength()));
}

// Other shape names, including the "unknow" default, draw nothing, so a place without a hole needs
// no special case.
void drawShape(CDC* dc, const std::string& shape, const CRect& r)
{
    if (shape == "ellipse")
        dc->Ellipse(&r);
    else if (shape == "rectangle")
        dc->Rectangle(&r);
}
} // namespace

void CLabelStockPreview::DrawStock(const CString& path, CLabelStock* stock)
{
    m_strPath = path;
    m_pStock = stock;
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    draw(&dc);
}

void CLabelStockPreview::OnPaint()
{
    CPaintDC dc(this);
    draw(&dc);
}

void CLabelStockPreview::draw(CDC* dc)
{
    CLabelStock* stock = m_pStock;
    if (!stock)
        return;
    StockIni ini;
    ini.load(text(m_strPath));
    stock->m_strPath = m_strPath;
    stock->m_strName = CString(ini.text("general", "name", "unknow"));
    // A sheet without size would divide by nothing: at least one unit each way.
    const int W = std::max(1, StockCoordinate(ini, "general", "paper width", 21500));
    const int H = std::max(1, StockCoordinate(ini, "general", "paper height", 27900));
    stock->m_nPaperWidth = W;
    stock->m_nPaperHeight = H;

    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kBackground);
    CRect sheet = client;
    sheet.DeflateRect(0, 12);
    // The sheet takes the height left between the margins, and its width follows from the paper's
    // proportions. With a client area of 100 by 84 and the default paper of 21500 by 27900, the
    // height is 60, the width 46, and 27 remain on each side.
    const int sheetWidth = MulDiv(sheet.Height(), W, H);
    const int side = int((client.Width() - sheetWidth) * 0.5);
    sheet.DeflateRect(side, 0);
    const int sheetHeight = sheet.Height();
    dc->FillSolidRect(&sheet, !m_bInteractive || stock->m_bPrintThisFace ? kWhite : kSheetOff);
    // Without a path the drawing ends before SetLabelCount, so the record's labels are left as
    // they were, though its name and paper size have already been written.
    if (m_strPath.IsEmpty())
        return;

    auto sx = [&](int v) { return MulDiv(v, sheetWidth, W); };
    auto sy = [&](int v) { return MulDiv(v, sheetHeight, H); };
    stock->SetLabelCount(ini.number("general", "label number", 0));
    for (int i = 0; i < stock->m_nLabelCount; ++i) {
        const std::string section = "label." + std::to_string(i + 1);
        CStockLabel& label = stock->m_labels[i];
        const std::string shape = ini.text(section, "shape", "unknow");
        label.m_rcLabel = StockPlaceRect(ini, section, W, H);
        const int left = label.m_rcLabel.left, top = label.m_rcLabel.top;
        const int width = label.m_rcLabel.right - left, height = label.m_rcLabel.bottom - top;

        const int x = sheet.left + sx(left);
        const int y = sheet.top + sy(top);
        const int w = sx(width);
        // The height is derived from the already rounded width, so a square place stays square on
        // screen. A place of zero width gets zero height instead of a division by zero.
        const int h = width > 0 ? MulDiv(w, height, width) : 0;
        label.m_rcPreview = RECT { x, y, x + w, y + h };
        label.m_strKind = CString(ini.text(section, "source.1", "none"));

        const std::string holeShape = ini.text(section, "hole.1.shape", "unknow");
        // Hole offsets count from the corner of the place. They are added in paper units before
        // scaling, so rounding happens once: a place at 1000 with a hole at 500 is scaled as 1500.
        const int hx = sheet.left + sx(left + StockCoordinate(ini, section, "hole.1.left", 0));
        const int hy = sheet.top + sy(top + StockCoordinate(ini, section, "hole.1.top", 0));
        const CRect hole(hx, hy, hx + sx(StockCoordinate(ini, section, "hole.1.width", 0)),
            hy + sy(StockCoordinate(ini, section, "hole.1.height", 0)));

        COLORREF fill = kWhite;
        if (m_bInteractive) {
            // A place is grey when its kind differs from the stock's or the face is not printed.
            // Otherwise it is coloured when chosen for printing and stays white when not.
            if (label.m_strKind != stock->m_strKind || stock->m_bPrintThisFace != 1)
                fill = kPlaceOff;
            else if (label.m_bUseForPrint)
                fill = kPlaceUsed;
        }
        CBrush brush(fill);
        CBrush* oldBrush = dc->SelectObject(&brush);
        CPen* oldPen = (CPen*)dc->SelectStockObject(BLACK_PEN);
        drawShape(dc, shape, CRect(label.m_rcPreview));
        drawShape(dc, holeShape, hole);
        for (const char* guide : { "guideline.1", "guideline.2" }) {
            const std::string g = guide;
            if (ini.text(section, g + ".shape", "") != "line")
                continue;
            const int gx = left + StockCoordinate(ini, section, g + ".left", 0);
            const int gy = top + StockCoordinate(ini, section, g + ".top", 0);
            const int fromX = sheet.left + sx(gx), fromY = sheet.top + sy(gy);
            dc->MoveTo(fromX, fromY);
            dc->LineTo(fromX + sx(StockCoordinate(ini, section, g + ".width", 0)),
                fromY + sy(StockCoordinate(ini, section, g + ".height", 0)));
        }
        dc->SelectObject(oldPen);
        // The old brush must be selected again before the local one is destroyed at the end of
        // this pass, because a GDI object must not be deleted while a device context holds it.
        dc->SelectObject(oldBrush);
    }
}

void CLabelStockPreview::OnLButtonDown(UINT flags, CPoint point)
{
    // Only the Print dialog's preview chooses labels: the Select Label Stock dialog's only show
    // the sheets, and a click there must not change what prints (Cancel would keep it).
    if (m_bInteractive && m_pStock && m_pStock->m_bPrintThisFace) {
        for (int i = 0; i < m_pStock->m_nLabelCount; ++i) {
            CStockLabel& label = m_pStock->m_labels[i];
            // The point and m_rcPreview are both client coordinates, the latter from the last
            // drawing. The loop does not stop at a hit, so overlapping places of the right kind
            // toggle together.
            if (CRect(label.m_rcPreview).PtInRect(point) && label.m_strKind == m_pStock->m_strKind)
                label.m_bUseForPrint = !label.m_bUseForPrint;
        }
        Invalidate();
    }
    CStatic::OnLButtonDown(flags, point);
}
