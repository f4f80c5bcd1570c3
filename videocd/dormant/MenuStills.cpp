// Step 1 of the image build: menu pages drawn, written as BMP files and turned into the
// disc's menu stills by the outside still-picture library.
#include "videocd/dormant/MenuStills.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/outside/Stiller.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"
#include "platform/win/windows.h"
#include "videocd/dialogs/Dialogs.h"
#include "videocd/dialogs/VqCDRDlg.h"
#include "videocd/dormant/MenuPage.h"
#include "videocd/dormant/StillBmp.h"
#include "videocd/project/Settings.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

constexpr UINT_PTR kStillTimer = 102;

// What one StillWorker run reads and fills. It lives on the stack of MakeMenuStills, which waits
// for the thread to end before the record goes out of scope.
struct WorkerParameters {
    std::string bmpPath;
    char stillName[1024] = {};
    BOOL vcd = TRUE;
    BOOL pal = FALSE;
    HANDLE done = nullptr;
    CreateStillProc createStill = nullptr;
    std::atomic<int>* progress = nullptr;
    HWND dialog = nullptr;
    BYTE result = 0;
};

DWORD WINAPI StillWorker(LPVOID p)
{
    auto* w = static_cast<WorkerParameters*>(p);
    if (w->dialog)
        ::PostMessage(w->dialog, WM_PAINT, 0, 0);
    // Without the library's function the result is 0 and stillName stays empty.
    w->result = w->createStill ? w->createStill(w->bmpPath.c_str(), w->stillName, w->vcd, w->pal, 0) : 0;
    SetEvent(w->done);
    w->progress->store(-1);
    return w->result == 1;
}

} // namespace

// Turns a bitmap into one block: info header, colour table if there is one, then the pixels.
// Returns an empty block when the bitmap cannot be queried or its pixels cannot be read. The
// bitmap must not be selected into a device context during the call.
std::vector<BYTE> MakePageDib(CBitmap* bitmap, CPalette* palette)
{
    BITMAP bm {};
    if (!bitmap || !bitmap->GetBitmap(&bm))
        return {};
    WORD bits = (WORD)(bm.bmPlanes * bm.bmBitsPixel);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24)
        bits = 32;
    // Only depths up to 8 bits have a colour table: 8 bits need 256 entries of 4 bytes, 24 bits
    // none.
    const int colours = bits <= 8 ? 1 << bits : 0;
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 4 * (size_t)colours);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = bm.bmWidth;
    header->biHeight = bm.bmHeight;
    header->biPlanes = 1;
    header->biBitCount = bits;
    header->biCompression = BI_RGB;

    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CPalette* old = screen.SelectPalette(palette, FALSE);
    screen.RealizePalette();
    // First ask for the image size, then read the pixels.
    ::GetDIBits(screen, (HBITMAP)bitmap->GetSafeHandle(), 0, (UINT)bm.bmHeight, nullptr,
        reinterpret_cast<BITMAPINFO*>(block.data()), DIB_RGB_COLORS);
    header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    // Used when the query left the size at zero. Rows are padded to 4 bytes: 352 pixels of 24 bits
    // make 8448 bits, or 1056 bytes a row, and 240 rows make 253440.
    if (header->biSizeImage == 0)
        header->biSizeImage = (DWORD)(((bits * bm.bmWidth + 31) / 32) * 4 * bm.bmHeight);
    const size_t headerBytes = block.size();
    const size_t imageBytes = header->biSizeImage;
    block.insert(block.end(), imageBytes, BYTE(0));
    // The insert may have moved the block, so the old pointer is no longer valid; the pixel
    // position is kept as an offset for the same reason.
    header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    const int lines = ::GetDIBits(screen, (HBITMAP)bitmap->GetSafeHandle(), 0, (UINT)bm.bmHeight,
        block.data() + headerBytes, reinterpret_cast<BITMAPINFO*>(block.data()), DIB_RGB_COLORS);
    screen.SelectPalette(old, FALSE);
    ::ReleaseDC(nullptr, screen.Detach());
    if (lines == 0)
        return {};
    return block;
}

// Returns a bitmap that the caller owns and must delete, or null when a step fails. The work goes
// through a temporary file, which is removed on success and failure alike.
HBITMAP LoadBmpFile(const std::string& path)
{
    // Any BMP depth: converted to 24 bits first, then read as a device-independent bitmap.
    char folder[MAX_PATH + 1] = {};
    GetTempPath(sizeof folder, folder);
    char temp[MAX_PATH + 64] = {};
    // Passing 0 makes Windows create the file to reserve its name, so every path after this has to
    // reach the DeleteFile below.
    if (!GetTempFileName(folder, "mbg", 0, temp))
        return nullptr;
    HBITMAP result = nullptr;
    if (ConvertBmpDepth(path, temp, 24, nullptr)) {
        std::ifstream in(temp, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // 54 bytes are the 14 of the file header and the 40 of the info header. At 24 bits no
        // colour table follows, so the pixels start right there.
        if (bytes.size() > 54) {
            const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes.data() + 14);
            void* bits = nullptr;
            result = ::CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
            const size_t size = info->bmiHeader.biSizeImage;
            // A file shorter than its header claims copies no pixels, which keeps the read inside
            // `bytes`.
            if (result && bits && bytes.size() >= 54 + size)
                std::memcpy(bits, bytes.data() + 54, size);
        }
    }
    DeleteFile(temp);
    return result;
}

void CVqCDRDlg::DrawMenuPage(CDC* dc, int page, int width, int height, const MenuPageLayout& layout)
{
    const int n = m_movies.Count();
    // The value 1 means a plain blue page (a COLORREF has blue in its high byte). Otherwise the
    // user's picture is stretched over the page, and if it cannot be loaded no background is
    // drawn.
    if (m_settings.useDefaultMenuBackground == 1) {
        dc->FillSolidRect(0, 0, width - 1, height - 1, 0xFF0000);
    } else if (HBITMAP background = LoadBmpFile(m_settings.menuBackgroundPath)) {
        CDC source;
        source.CreateCompatibleDC(dc);
        CBitmap bitmap;
        bitmap.Attach(background);
        BITMAP bm {};
        bitmap.GetBitmap(&bm);
        CBitmap* old = source.SelectObject(&bitmap);
        dc->StretchBlt(0, 0, width - 1, height - 1, &source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        // The bitmap has to leave the device context before its destructor deletes it.
        source.SelectObject(old);
    }
    if (layout.arrows) {
        m_arrowImages.Draw(dc, 0, layout.rightArrow, ILD_TRANSPARENT);
        m_arrowImages.Draw(dc, 1, layout.leftArrow, ILD_TRANSPARENT);
    }
    dc->SetBkMode(TRANSPARENT);
    for (int e = 0; e < layout.entries; ++e) {
        // Movies are counted across pages: entry 2 of page 1 is movie 6, counted from 0.
        const MovieRecord* r = MovieAt(4 * page + e);
        if (!r || 4 * page + e >= n)
            break;
        const int x = layout.cells[e].x, y = layout.cells[e].y;
        // Draws a frame one pixel outside the 80x60 thumbnail area, which starts at x + 20.
        if (m_settings.useDefaultMenuBackground != 1)
            dc->Rectangle(x + 19, y - 1, x + 101, y + 61);
        m_thumbImages.Draw(dc, r->reserved, CPoint(x + 20, y), ILD_NORMAL);
        char number[16];
        std::snprintf(number, sizeof number, "%d", r->index + 1);
        // On the plain background the number stands left of the thumbnail; on a picture it goes
        // inside, near the top left corner.
        if (m_settings.useDefaultMenuBackground == 1)
            dc->TextOut(x - 20, y + 14, number);
        else
            dc->TextOut(x + 25, y + 5, number);
    }
}

// Draws each page into one reused bitmap, saves it as a BMP and has a worker thread turn that into
// a still while this thread keeps the messages flowing. The main window stays disabled throughout,
// so the user cannot change the movie list in the meantime. Returns 0 in every case.
int CVqCDRDlg::MakeMenuStills()
{
    const int width = kMenuPageWidth;
    const int height = m_settings.ntscMenu == 1 ? kMenuPageHeightNtsc : kMenuPageHeightPal;
    const int pages = MenuPageCount(m_movies.Count());

    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap page;
    // Made to match the screen, because a new memory context holds a monochrome bitmap and would
    // yield a page without colours.
    page.CreateCompatibleBitmap(&screen, width, height);
    CBitmap* oldBitmap = dc.SelectObject(&page);
    dc.SetTextColor(0x0000FF);
    CPen frame;
    CPen* oldPen = nullptr;
    if (m_settings.useDefaultMenuBackground == 0) {
        frame.CreatePen(PS_SOLID, 3, 0xFFFF00);
        oldPen = dc.SelectObject(&frame);
    }
    LOGFONT lf {};
    lf.lfHeight = 32;
    std::strcpy(lf.lfFaceName, "Sevenet 7");
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc.SelectObject(&font);

    closeStepDialog();
    stepDialog = new CStepProgressDlg;
    stepDialog->Open(pages == 1 ? "Make s/vcd menu (step 1 of 3)" : "Make s/vcd menus (step 1 of 3)");
    stepDialog->SetText("Creatting s/vcd menus...");
    EnableMainWindow(FALSE);
    UpdateWindow();

    HMODULE library = LoadLibrary("KavoraStiller");
    auto createStill
        = library ? reinterpret_cast<CreateStillProc>(GetProcAddress(library, "create_still")) : nullptr;
    SetTimer(kStillTimer, 200, nullptr);

    for (int i = 0; i < pages; ++i) {
        char text[128];
        if (pages == 1)
            std::snprintf(text, sizeof text, "Creatting s/vcd menu...(1 of 1)");
        else
            std::snprintf(text, sizeof text, "Creatting s/vcd menus...(%d of %d)", i + 1, pages);
        stepDialog->SetText(text);
        // Starts the count that OnTimer shows for this page.
        stillProgress.store(0);

        const MenuPageLayout layout = LayoutMenuPage(i, m_movies.Count(), width, height);
        DrawMenuPage(&dc, i, width, height, layout);

        CPalette palette;
        CPalette* usePalette = nullptr;
        // Only displays that work with a palette need one here; on others MakePageDib gets null.
        if (screen.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) {
            std::vector<BYTE> store(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
            auto* lp = reinterpret_cast<LOGPALETTE*>(store.data());
            lp->palVersion = 0x300;
            lp->palNumEntries = 255;
            GetSystemPaletteEntries(screen, 0, 255, lp->palPalEntry);
            palette.CreatePalette(lp);
            usePalette = &palette;
        }
        // GetDIBits requires that the bitmap is not selected into a device context, so the page is
        // taken out for the read and put back for the next page.
        dc.SelectObject(oldBitmap);
        const std::vector<BYTE> block = MakePageDib(&page, usePalette);
        dc.SelectObject(&page);

        std::string program = platform::ProgramPath();
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_still_%d.bmp", i);
        WorkerParameters w;
        // Drops the last four characters, so "burn.exe" gives "burn_still_0.bmp" for the first
        // page.
        w.bmpPath = (program.size() >= 4 ? program.substr(0, program.size() - 4) : program) + suffix;
        // When images go elsewhere than the program folder, the BMP follows them and keeps just
        // its file name.
        if (ImageFolder() != GetExeFolder())
            w.bmpPath = ImageFolder() + MovieFileName(w.bmpPath);
        WriteStillBmp(w.bmpPath, block);

        w.vcd = videoType == 2;
        w.pal = m_settings.ntscMenu != 1;
        // A manual-reset event stays signalled. With an automatic one, the message wait below
        // could use up the signal and the loop would never see it.
        w.done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        w.createStill = createStill;
        w.progress = &stillProgress;
        w.dialog = stepDialog->m_hWnd;
        HANDLE thread = CreateThread(nullptr, 0, StillWorker, &w, CREATE_SUSPENDED, nullptr);
        if (thread) {
            ResumeThread(thread);
            while (WaitForSingleObject(w.done, 0) != WAIT_OBJECT_0) {
                // Wakes on the event, on input or after 50 ms, so the window keeps painting
                // without a busy loop.
                MsgWaitForMultipleObjects(1, &w.done, FALSE, 50, QS_ALLINPUT);
                PumpMessage();
            }
            // The worker signals before it stores -1 in the progress counter. Waiting for its end
            // keeps that late store from wiping the next page's 0, and keeps `w` alive while it is
            // in use.
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        stepDialog->SetBar(100);
        CloseHandle(w.done);
        DeleteFile(w.bmpPath.c_str());
        SetMovieStill(i, w.stillName);
    }

    // Each worker has ended by now, so no thread is still running code from the library.
    if (library)
        FreeLibrary(library);
    // The original objects go back first, since GDI does not delete a font, pen or bitmap properly
    // while it is selected.
    dc.SelectObject(oldFont);
    if (oldPen)
        dc.SelectObject(oldPen);
    dc.SelectObject(oldBitmap);
    KillTimer(kStillTimer);
    stillProgress.store(-1);
    closeStepDialog();
    EnableMainWindow(TRUE);
    ::ReleaseDC(nullptr, screen.Detach());
    return 0;
}
