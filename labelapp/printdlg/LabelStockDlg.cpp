/*
 * Lets the user pick a stock file for each page and applies a pick at once to the CLabelStock
 * behind that page. A page change rebuilds the stock list from the page's folder and selects the
 * entry of the current path; a stock change redraws the page's preview, which also fills the stock
 * record. The page index ties together the folder table, the page list, pageStock and pagePreview,
 * so they must keep one order. The three stock pointers must be set before DoModal, because
 * OnInitDialog uses them.
 */
#include "labelapp/printdlg/LabelStockDlg.h"

#include "labelapp/settings/AppSettings.h"
#include "platform/win/Files.h"
#include "platform/win/FindFiles.h"
#include "platform/win/Profile.h"
#include "platform/win/Sync.h"
#include "resources/zelvane/resource.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CLabelStockDlg, CDialog)
ON_LBN_SELCHANGE(IDC_STOCKDLG_PAGES, OnSelChangePage)
ON_LBN_SELCHANGE(IDC_STOCKDLG_STOCKS, OnSelChangeStock)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace
{
const char* const kPageFolders[3] = { "disc", "front inside", "back" };
// One of these attributes is enough to leave a found entry out of the list.
constexpr DWORD kSkipped
    = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;
} // namespace

CLabelStockDlg::CLabelStockDlg(CWnd* parent)
    : CDialog(IDD_LABEL_STOCK, parent)
{
}

CString CLabelStockDlg::PageFolder(int page)
{
    // An index outside 0 to 2, such as the -1 of an empty selection, falls back to the disc
    // folder. No separator is added here, so StockFolder() has to end with one.
    return StockFolder() + kPageFolders[page < 0 || page > 2 ? 0 : page];
}

void CLabelStockDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_STOCKDLG_STOCKS, m_stockList);
    DDX_Control(dx, IDC_STOCKDLG_PAGES, m_pageList);
    DDX_Control(dx, IDC_STOCKDLG_PREVIEW_FRONT_INSIDE, m_previewFrontInside);
    DDX_Control(dx, IDC_STOCKDLG_PREVIEW_DISC, m_previewDisc);
    DDX_Control(dx, IDC_STOCKDLG_PREVIEW_BACK, m_previewBack);
    DDX_LBString(dx, IDC_STOCKDLG_STOCKS, m_strSelectedName);
}

CLabelStock* CLabelStockDlg::pageStock(int page)
{
    CLabelStock* stocks[3] = { m_pDiscStock, m_pFrontInsideStock, m_pBackStock };
    return page >= 0 && page < 3 ? stocks[page] : nullptr;
}

CLabelStockPreview* CLabelStockDlg::pagePreview(int page)
{
    CLabelStockPreview* previews[3] = { &m_previewDisc, &m_previewFrontInside, &m_previewBack };
    return page >= 0 && page < 3 ? previews[page] : nullptr;
}

BOOL CLabelStockDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pageList.AddString("Disc");
    m_pageList.AddString("Front/Inside");
    m_pageList.AddString("Back");
    m_pageList.SetCurSel(0);
    // SetCurSel sends no selection notification, so the handler is called directly to fill the
    // stock list.
    OnSelChangePage();
    m_previewFrontInside.DrawStock(m_pFrontInsideStock->m_strPath, m_pFrontInsideStock);
    m_previewBack.DrawStock(m_pBackStock->m_strPath, m_pBackStock);
    for (CLabelStockPreview* preview : { &m_previewDisc, &m_previewFrontInside, &m_previewBack })
        preview->SetInteractive(FALSE);
    return TRUE;
}

void CLabelStockDlg::freeStockPaths()
{
    // The dialog owns the CString objects in the item data. They must be deleted before
    // ResetContent drops the last pointers to them.
    for (int i = 0; i < m_stockList.GetCount(); ++i)
        delete static_cast<CString*>(m_stockList.GetItemDataPtr(i));
    m_stockList.ResetContent();
}

void CLabelStockDlg::fillStockList(const CString& folder)
{
    freeStockPaths();
    WIN32_FIND_DATA found {};
    HANDLE find = FindFirstFile(folder + "/*.ini", &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // In a do-while loop, continue jumps to the FindNextFile test, so a skipped entry still
        // moves the search on.
        if (found.dwFileAttributes & kSkipped)
            continue;
        const CString path = folder + "/" + found.cFileName;
        char name[MAX_PATH + 1] = "";
        GetPrivateProfileString("general", "name", "", name, sizeof name, path);
        if (!name[0])
            continue;
        const int item = m_stockList.AddString(name);
        // The path is attached at the index AddString returned, so it stays with its name even if
        // the list sorts its entries.
        if (item >= 0)
            m_stockList.SetItemDataPtr(item, new CString(path));
    } while (FindNextFile(find, &found));
    FindClose(find);
}

void CLabelStockDlg::OnSelChangePage()
{
    const int page = m_pageList.GetCurSel();
    CLabelStock* stock = pageStock(page);
    if (!stock)
        return;
    fillStockList(PageFolder(page));
    const CString& current = stock->m_strPath;
    for (int i = 0; i < m_stockList.GetCount(); ++i) {
        const CString* path = static_cast<const CString*>(m_stockList.GetItemDataPtr(i));
        if (path && std::strncmp(*path, current, size_t(current.GetLength())) == 0) {
            m_stockList.SetCurSel(i);
            break;
        }
    }
    OnSelChangeStock();
}

void CLabelStockDlg::OnSelChangeStock()
{
    const int item = m_stockList.GetCurSel();
    const int page = m_pageList.GetCurSel();
    if (item < 0 || !pageStock(page))
        return;
    const CString* path = static_cast<const CString*>(m_stockList.GetItemDataPtr(item));
    if (!path)
        return;
    const CString chosen = *path;
    pagePreview(page)->DrawStock(chosen, pageStock(page));
    // DrawStock writes the path into the record only when the preview has a window; this
    // assignment does not depend on that.
    pageStock(page)->m_strPath = chosen;
}

void CLabelStockDlg::OnOK()
{
    theSettings.m_strDiscStock = m_pDiscStock->m_strPath;
    theSettings.m_strFrontInsideStock = m_pFrontInsideStock->m_strPath;
    theSettings.m_strBackStock = m_pBackStock->m_strPath;
    CDialog::OnOK();
}

void CLabelStockDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // A parent gets WM_DESTROY while its child windows still exist, so the list can still hand
    // back its item data here.
    freeStockPaths();
}
