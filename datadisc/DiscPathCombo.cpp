/*
 * Keeps one heap-allocated DiscPathLevel behind each combo item and paints the items from those
 * records. ShowFolderLevels and FillWithDrives are two alternative fillings: both free the old
 * records, empty the combo and then attach a new record to each item they add. DrawItem,
 * GetSelectedPath and outside callers read the records back through Level, which checks the index.
 * The records belong to this class and not to the window, so FreeLevels has to run before the
 * items disappear, whether by a refill or by the window's destruction.
 */
#include "datadisc/DiscPathCombo.h"

#include "controls/ProgramFolder.h"
#include "datadisc/DiscPaths.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/shell/ShellNamespace.h"
#include "platform/win/wintypes.h"
#include "resources/tessaly/resource.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CDiscPathCombo, CComboBox)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CDiscPathCombo::PreSubclassWindow()
{
    CComboBox::PreSubclassWindow();
    SetCurSel(0);
}

// The order of the two icons fixes their indexes: the disc becomes 0 and the folder 1, the numbers
// ShowFolderLevels stores in m_nImage. The image list keeps its own copy of each picture, so the
// loaded icon is destroyed straight after it is added.
void CDiscPathCombo::CreateImageList()
{
    m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 1);
    for (UINT id : { IDI_DISC_LEVEL, IDI_FOLDER_LEVEL }) {
        HICON icon = (HICON)::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(id), IMAGE_ICON, 16, 16, 0);
        m_images.Add(icon);
        if (icon)
            ::DestroyIcon(icon);
    }
}

CDiscPathCombo::~CDiscPathCombo()
{
    // The levels' records go with the window, which the base class's destructor would end
    // without this class's OnDestroy.
    if (GetSafeHwnd())
        DestroyWindow();
}

// Deletes through the record's real type so that its strings are released too. The item pointer is
// then cleared, which makes a second call harmless and lets Level return null instead of a
// dangling pointer.
void CDiscPathCombo::FreeLevels()
{
    for (int i = 0; i < GetCount(); ++i) {
        delete static_cast<DiscPathLevel*>(GetItemDataPtr(i));
        SetItemDataPtr(i, nullptr);
    }
}

void CDiscPathCombo::ShowFolderLevels(const CString& folder, const CString& label)
{
    // The records go first: once ResetContent has removed the items, their pointers can no longer
    // be reached.
    FreeLevels();
    ResetContent();
    CString rest = folder;
    // The closing separator makes each component end in a backslash, the root's empty one
    // included. "\A\B" becomes "\A\B\" and splits into "", "A" and "B", giving the paths "\", "\A"
    // and "\A\B" at levels 1, 2 and 3. The root "\" stays as it is and gives a single item. The
    // folder should come without a trailing backslash, as a second empty component would start
    // again at the root.
    AppendPathSeparator(rest);
    CString acc;
    for (int level = 1; !rest.IsEmpty(); ++level) {
        const int cut = rest.Find('\\');
        const CString part = cut < 0 ? rest : rest.Left(cut);
        rest = cut < 0 ? CString() : rest.Mid(cut + 1);
        if (part.IsEmpty())
            acc = "\\";
        else
            acc = acc == "\\" ? acc + part : acc + "\\" + part;
        auto* record = new DiscPathLevel;
        record->m_nImage = level == 1 ? 0 : 1;
        record->m_nLevel = level;
        record->m_strPath = acc;
        record->m_strText = part.IsEmpty() ? label : part;
        const int item = AddString(part.IsEmpty() ? label : acc);
        // A negative result means that no item was added, so nothing else would ever free the
        // record.
        if (item < 0) {
            delete record;
            continue;
        }
        SetItemDataPtr(item, record);
    }
    // The deepest level was added last and is the current folder.
    SetCurSel(GetCount() - 1);
}

void CDiscPathCombo::FillWithDrives()
{
    FreeLevels();
    ResetContent();
    // A failure from here on leaves the combo empty, as the old items are already gone.
    LPSHELLFOLDER desktop = nullptr;
    if (FAILED(::SHGetDesktopFolder(&desktop)) || !desktop)
        return;
    // The computer's drives: the desktop's file-system folders other than the user's own
    // (Home, Desktop), that is the file system's root and the mounted volumes.
    const char* home = std::getenv("HOME");
    const CString homePath = home ? home : "";
    IEnumIDList* items = nullptr;
    if (SUCCEEDED(desktop->EnumObjects(nullptr, SHCONTF_FOLDERS, &items)) && items) {
        LPITEMIDLIST item = nullptr;
        ULONG fetched = 0;
        while (items->Next(1, &item, &fetched) == S_OK && fetched == 1) {
            // The mask goes in as the attributes asked about and comes back holding those the item
            // has.
            ULONG attributes = SFGAO_FILESYSTEM | SFGAO_FOLDER;
            LPCITEMIDLIST one = item;
            char path[MAX_PATH] = {};
            if (SUCCEEDED(desktop->GetAttributesOf(1, &one, &attributes)) && (attributes & SFGAO_FILESYSTEM)
                && ::SHGetPathFromIDList(item, path)
                && (homePath.IsEmpty()
                    || (CString(path) != homePath && CString(path) != homePath + "/Desktop"))) {
                STRRET name {};
                char display[MAX_PATH] = {};
                if (SUCCEEDED(desktop->GetDisplayNameOf(item, SHGDN_NORMAL, &name)))
                    ::StrRetToBuf(&name, item, display, sizeof display);
                // A failed name lookup leaves the display text empty, but the item is still added
                // with its path.
                auto* record = new DiscPathLevel;
                record->m_nImage = GetShellIconIndex(path, TRUE, 0);
                record->m_nLevel = 1;
                record->m_strPath = path;
                record->m_strText = display;
                const int at = AddString(display);
                if (at < 0)
                    delete record;
                else
                    SetItemDataPtr(at, record);
            }
            ::ILFree(item);
        }
        items->Release();
    }
    desktop->Release();
}

// Returns null for CB_ERR (-1), so callers can pass GetCurSel unchecked. The record stays owned by
// the combo and is valid only until the next filling or the window's destruction.
const DiscPathLevel* CDiscPathCombo::Level(int item) const
{
    if (item < 0 || item >= GetCount())
        return nullptr;
    return static_cast<const DiscPathLevel*>(GetItemDataPtr(item));
}

CString CDiscPathCombo::GetSelectedPath() const
{
    const DiscPathLevel* level = Level(GetCurSel());
    return level ? level->m_strPath : CString();
}

void CDiscPathCombo::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const COLORREF back = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    // Selected text is the inverse of the normal text colour, with the mask keeping the three
    // colour bytes: black 0x000000 becomes white 0xFFFFFF.
    const COLORREF text
        = selected ? (~::GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF) : ::GetSysColor(COLOR_WINDOWTEXT);
    CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, back);
    if (dis->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&rect);
    // An empty combo is drawn with item number -1. The background and focus frame are already
    // painted by then, and there is no record to draw.
    const DiscPathLevel* level = Level((int)dis->itemID);
    if ((int)dis->itemID < 0 || !level)
        return;
    // Each level moves the row 16 pixels to the right. At level 1 the icon starts at the left edge
    // and the text at 18; at level 3 they start at 32 and 50.
    const int indent = 16 * level->m_nLevel;
    if (level->m_nImage != -1)
        m_images.Draw(dc, level->m_nImage, CPoint(rect.left + indent - 16, rect.top), ILD_TRANSPARENT);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(text);
    dc->TextOut(rect.left + indent + 2, rect.top + 2, level->m_strText);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
}

void CDiscPathCombo::OnDestroy()
{
    // The items still exist while WM_DESTROY is handled, so their records can still be reached
    // here.
    FreeLevels();
    CComboBox::OnDestroy();
}
