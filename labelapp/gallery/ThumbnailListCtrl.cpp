#include "labelapp/gallery/ThumbnailListCtrl.h"
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/objects/Image.h"
#include "platform/win/FindFiles.h"
#include "platform/win/Thread.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

struct ThumbnailLoaderState {
    ThumbnailLoaderState()
        : idle(CreateSemaphore(nullptr, 1, 1, nullptr))
        , done(CreateEvent(nullptr, TRUE, TRUE, nullptr))
    {
    }
    ~ThumbnailLoaderState()
    {
        CloseHandle(idle);
        CloseHandle(done);
    }
    HANDLE idle; // held by the running loader, so that one runs at a time
    HANDLE done; // set while no loader is live
    std::atomic<unsigned> generation { 0 }; // the newest request; older loaders leave
    std::atomic<int> live { 0 };
};

namespace
{

// Sent by a loader to the list's window; wParam is the loader's request generation.
const UINT WM_THUMB_BEGIN = WM_APP + 0x310; // lParam: the number of files found
const UINT WM_THUMB_INSERT = WM_APP + 0x311; // lParam: ThumbnailCell*
const UINT WM_THUMB_END = WM_APP + 0x312; // lParam: the number of items inserted

struct ThumbnailCell {
    int index;
    CString path;
    CDibBuffer* pixels;
};

struct ThumbnailLoadParam {
    CString folder;
    CString secondFolder;
    CThumbnailListCtrl* list;
    HWND hwnd;
    unsigned generation;
    std::shared_ptr<ThumbnailLoaderState> state;
};

// Item data: the file's full path, then the label.
struct ItemFiles {
    CString path;
    CString label;
};

CString JoinPath(const CString& folder, const char* name)
{
    CString path = folder;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '/' && path[path.GetLength() - 1] != '\\')
        path += "/";
    return path + name;
}

const DWORD kSkippedAttributes
    = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;

} // namespace

CString ThumbnailLabel(const CString& path, BOOL hideExtension)
{
    int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    CString name = path.Mid(slash + 1);
    if (hideExtension) {
        int dot = name.ReverseFind('.');
        if (dot >= 0)
            name = name.Left(dot);
    }
    return name;
}

RECT FitThumbnail(int w, int h, int cellWidth, int cellHeight)
{
    unsigned uw = (unsigned)std::max(w, 0), uh = (unsigned)std::max(h, 0);
    if (uw > uh && uw > (unsigned)cellWidth) {
        uh = uh * (unsigned)cellHeight / uw;
        uw = (unsigned)cellWidth;
    } else if (uw <= uh && uh > (unsigned)cellHeight) {
        uw = uw * (unsigned)cellWidth / uh;
        uh = (unsigned)cellHeight;
    }
    int x = cellWidth / 2 - (int)uw / 2, y = cellHeight / 2 - (int)uh / 2;
    return RECT { x, y, x + (int)uw, y + (int)uh };
}

BEGIN_MESSAGE_MAP(CThumbnailListCtrl, CListCtrl)
ON_WM_DESTROY()
ON_MESSAGE(WM_THUMB_BEGIN, OnLoaderBegin)
ON_MESSAGE(WM_THUMB_INSERT, OnLoaderInsert)
ON_MESSAGE(WM_THUMB_END, OnLoaderEnd)
END_MESSAGE_MAP()

CThumbnailListCtrl::CThumbnailListCtrl()
    : m_state(std::make_shared<ThumbnailLoaderState>())
{
}

BOOL CThumbnailListCtrl::PreTranslateMessage(MSG* msg)
{
    // Ctrl+A in a list with the focus is the list's: every thumbnail where several may be
    // chosen, nothing where one is (the page's Select All would work unseen behind it).
    if (msg->message == WM_KEYDOWN && msg->wParam == 'A' && msg->hwnd == m_hWnd
        && ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_MENU) >= 0) {
        if (!(GetStyle() & LVS_SINGLESEL))
            for (int i = 0; i < GetItemCount(); ++i)
                SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        return TRUE;
    }
    return CListCtrl::PreTranslateMessage(msg);
}

CThumbnailListCtrl::~CThumbnailListCtrl()
{
    // Destroyed here, while the object is still a thumbnail list, its WM_DESTROY stops loading.
    if (GetSafeHwnd())
        DestroyWindow();
    ++m_state->generation;
    WaitForLoaders();
}

void CThumbnailListCtrl::WaitForLoaders()
{
    ThumbnailLoaderState& s = *m_state;
    for (;;) {
        if (s.live.load() == 0)
            return;
        // A loader that ended just before the newest one started may have left the event set.
        ResetEvent(s.done);
        if (s.live.load() == 0)
            return;
        // Serve only what the loaders send: posted commands, timers and paints wait, since
        // this runs while windows are being destroyed.
        MsgWaitForMultipleObjects(1, &s.done, FALSE, INFINITE, QS_SENDMESSAGE);
        MSG msg;
        PeekMessage(&msg, (HWND)-1, WM_THUMB_END, WM_THUMB_END, PM_NOREMOVE);
    }
}

bool CThumbnailListCtrl::IsCurrent(unsigned generation) const
{
    return generation == m_state->generation.load();
}

void CThumbnailListCtrl::SetThumbnailSize(int cx, int cy)
{
    bool had = m_imageList.GetSafeHandle() != nullptr;
    CString folder = m_folder, second = m_secondFolder;
    if (had) {
        // Loaders never touch the image list, but their cells have the old size.
        StopLoading();
        m_imageList.DeleteImageList();
    }
    m_cellWidth = cx;
    m_cellHeight = cy;
    m_imageList.Create(cx, cy, ILC_COLOR32, 0, 1);
    SetImageList(&m_imageList, LVSIL_NORMAL);
    if (had && !folder.IsEmpty())
        LoadFolder(folder, second);
}

void CThumbnailListCtrl::LoadFolder(const char* folder, const char* secondFolder)
{
    if (!m_imageList.GetSafeHandle()) {
        m_folder = folder;
        m_secondFolder = secondFolder;
        SetThumbnailSize(80, 80);
    }
    m_folder = folder;
    m_secondFolder = m_folder.IsEmpty() ? "" : secondFolder;
    unsigned generation = ++m_state->generation;
    if (m_folder.IsEmpty()) {
        // Nothing to find: the list empties here and no thread starts.
        EmptyList();
        return;
    }
    if (!GetSafeHwnd())
        return;
    auto* param
        = new ThumbnailLoadParam { m_folder, m_secondFolder, this, GetSafeHwnd(), generation, m_state };
    ResetEvent(m_state->done);
    ++m_state->live;
    HANDLE thread = CreateThread(nullptr, 0, ThumbnailThreadProc, param, 0, nullptr);
    if (!thread) {
        delete param;
        if (--m_state->live == 0)
            SetEvent(m_state->done);
        return;
    }
    CloseHandle(thread);
}

void CThumbnailListCtrl::Reload()
{
    LoadFolder(CString(m_folder), CString(m_secondFolder));
}

void CThumbnailListCtrl::StopLoading()
{
    ++m_state->generation; // the running loader stops before its next file, waiting ones leave
    m_folder.Empty();
    m_secondFolder.Empty();
    EmptyList();
    WaitForLoaders();
}

int CThumbnailListCtrl::LiveLoaders() const
{
    return m_state->live.load();
}

CString CThumbnailListCtrl::GetItemPath(int item) const
{
    if (item < 0 || item >= GetItemCount())
        return CString();
    auto* files = reinterpret_cast<ItemFiles*>(GetItemData(item));
    return files ? files->path : CString();
}

void CThumbnailListCtrl::EmptyList()
{
    if (!GetSafeHwnd())
        return;
    for (int i = 0; i < GetItemCount(); ++i)
        delete reinterpret_cast<ItemFiles*>(GetItemData(i));
    DeleteAllItems();
    if (m_imageList.GetSafeHandle())
        m_imageList.SetImageCount(0);
}

void CThumbnailListCtrl::OnDestroy()
{
    StopLoading();
    CListCtrl::OnDestroy();
}

LRESULT CThumbnailListCtrl::OnLoaderBegin(WPARAM generation, LPARAM count)
{
    if (!IsCurrent((unsigned)generation))
        return FALSE;
    EmptyList();
    m_imageList.SetImageCount((UINT)count);
    return TRUE;
}

LRESULT CThumbnailListCtrl::OnLoaderInsert(WPARAM generation, LPARAM lParam)
{
    auto* cell = reinterpret_cast<ThumbnailCell*>(lParam);
    if (!IsCurrent((unsigned)generation) || !cell)
        return FALSE;
    ImageList_Replace(m_imageList.GetSafeHandle(), cell->index, cell->pixels->m_bitmap, nullptr);
    auto* files = new ItemFiles { cell->path, ThumbnailLabel(cell->path, m_bHideExtensions) };
    int item = InsertItem(
        LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, cell->index, files->label, 0, 0, cell->index, (LPARAM)files);
    if (item < 0)
        delete files;
    return item >= 0;
}

LRESULT CThumbnailListCtrl::OnLoaderEnd(WPARAM generation, LPARAM count)
{
    if (IsCurrent((unsigned)generation))
        RedrawItems(0, (int)count);
    return 0;
}

BOOL CThumbnailListCtrl::DrawThumbnail(const CString& path, CDibBuffer& cell, int)
{
    auto image = std::make_unique<CImage>(POINT { 0, 0 });
    // A photo is decoded only as large as the cell needs.
    image->SetDecodeSize(m_cellWidth, m_cellHeight);
    if (!image->LoadFile(path))
        return FALSE;
    RECT r = FitThumbnail(image->GetWidth(), image->GetHeight(), m_cellWidth, m_cellHeight);
    image->DrawToDib(&cell, r.left, r.top, r.right - r.left, r.bottom - r.top, 255);
    return TRUE;
}

DWORD WINAPI CThumbnailListCtrl::ThumbnailThreadProc(LPVOID p)
{
    std::unique_ptr<ThumbnailLoadParam> param(static_cast<ThumbnailLoadParam*>(p));
    std::shared_ptr<ThumbnailLoaderState> state = param->state;
    WaitForSingleObject(state->idle, INFINITE);
    param->list->RunLoader(param->hwnd, { param->folder, param->secondFolder }, param->generation);
    ReleaseSemaphore(state->idle, 1, nullptr);
    // The list may be gone once the count reaches zero: only the shared state is touched.
    if (--state->live == 0)
        SetEvent(state->done);
    return 0;
}

void CThumbnailListCtrl::RunLoader(HWND hwnd, const std::vector<CString>& folders, unsigned generation)
{
    if (!IsCurrent(generation))
        return; // a newer request came while this one waited
    std::vector<CString> paths;
    for (const CString& folder : folders) {
        if (folder.IsEmpty())
            continue;
        WIN32_FIND_DATA data;
        HANDLE find = FindFirstFile(JoinPath(folder, "*.*"), &data);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        std::vector<CString> names;
        do {
            if (!(data.dwFileAttributes & kSkippedAttributes))
                names.push_back(data.cFileName);
        } while (IsCurrent(generation) && FindNextFile(find, &data));
        FindClose(find);
        // By name, whatever order the file system gives: case aside, then byte for byte.
        std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) {
            const int folded = a.CompareNoCase(b);
            return folded != 0 ? folded < 0 : a.Compare(b) < 0;
        });
        for (const CString& name : names)
            paths.push_back(JoinPath(folder, name));
    }
    if (!IsCurrent(generation)
        || !::SendMessage(hwnd, WM_THUMB_BEGIN, (WPARAM)generation, (LPARAM)paths.size()))
        return;
    CDibBuffer buffer;
    if (!buffer.Create(m_cellWidth, m_cellHeight))
        return;
    int i = 0;
    for (const CString& path : paths) {
        if (!IsCurrent(generation))
            break;
        buffer.FillRect(0, 0, buffer.m_width, buffer.m_height, 255, 255, 255);
        if (!DrawThumbnail(path, buffer, i))
            continue;
        ThumbnailCell cell { i, path, &buffer };
        if (!::SendMessage(hwnd, WM_THUMB_INSERT, (WPARAM)generation, (LPARAM)&cell))
            break;
        ++i;
    }
    ::SendMessage(hwnd, WM_THUMB_END, (WPARAM)generation, i);
}
