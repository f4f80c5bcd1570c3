// Thumbnail lists: which files become items, how pictures sit in their cells, and the loader
// threads under quick folder changes, stops and the window's destruction.
#include "labelapp/gallery/ThumbnailListCtrl.h"
#include "labeldoc/buffers/DibBuffer.h"
#include "platform/mfc/internal/ImageLists_p.h"
#include "testing/TempDir.h"
#include "testing/gui/GuiSupport.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{

using gui_test::pumpUntil;
using testing_support::TempDir;

// A 24-bit bottom-up BMP of one colour.
std::string solidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
    // gives 16.
    int stride = (3 * w + 3) & ~3;
    // The pixels follow a 14-byte file header and a 40-byte info header, 54 bytes in all.
    uint32_t size = 54 + (uint32_t)(stride * h);
    std::string f(size, '\0');
    // Stores the value lowest byte first, as the format wants on any machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + (size_t)i] = (char)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, (uint32_t)w);
    // A positive height means that the bottom row comes first.
    put32(22, (uint32_t)h);
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t at = 54 + (size_t)(y * stride + 3 * x);
            // Pixels are stored blue, green, red.
            f[at] = (char)b;
            f[at + 1] = (char)g;
            f[at + 2] = (char)r;
        }
    return f;
}

// Pixel (x, y) of an image-list cell as 0xRRGGBB.
unsigned cellPixel(CImageList* list, int index, int x, int y)
{
    auto* o = mfc_internal::imageListObject(list->GetSafeHandle());
    // The mask drops the top byte. A missing list or an index past the end gives 0xDEAD, which
    // equals none of the colours the tests expect.
    return o && index < (int)o->images.size() ? o->images[(size_t)index].pixel(x, y) & 0xFFFFFF : 0xDEADu;
}

// Draws every file as grey without decoding; files of a held folder wait for release().
class FakeThumbnails : public CThumbnailListCtrl
{
public:
    BOOL DrawThumbnail(const CString& path, CDibBuffer& cell, int) override
    {
        std::unique_lock<std::mutex> lock(m);
        // Noted before the wait, so a file that is still held already counts as drawn.
        drawn.insert(std::string(path));
        // rfind with position 0 is a prefix test. An empty prefix would match every path, so it
        // has to be ruled out first.
        if (!held.empty() && std::string(path).rfind(held, 0) == 0) {
            ++waiting;
            cv.notify_all();
            // The wait gives up the mutex, which lets release() and someoneWaits() in meanwhile.
            // The predicate covers false wake-ups, and once released is set later files of the
            // folder pass straight through.
            cv.wait(lock, [this] { return released; });
        }
        cell.FillRect(0, 0, cell.m_width, cell.m_height, 128, 128, 128);
        return TRUE;
    }
    // Call this before LoadFolder, or the first files may be drawn before the hold is in place. It
    // also resets waiting, which nothing else lowers: someoneWaits() stays true after a release.
    void hold(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(m);
        held = folder;
        released = false;
        waiting = 0;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m);
        released = true;
        cv.notify_all();
    }
    bool someoneWaits()
    {
        std::lock_guard<std::mutex> lock(m);
        return waiting > 0;
    }
    // Returns a copy made under the lock, since loaders may still be adding paths.
    std::set<std::string> drawnUnder(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(m);
        std::set<std::string> out;
        for (const auto& p : drawn)
            if (p.rfind(folder, 0) == 0)
                out.insert(p);
        return out;
    }

    std::mutex m;
    std::condition_variable cv;
    std::string held;
    bool released = true;
    int waiting = 0;
    std::set<std::string> drawn;
};

// Gives each test a visible host window for its lists and a temporary folder for its files. Lists
// are locals of the test body, so they are gone before TearDown destroys their parent.
class ThumbnailListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
            400, 400, nullptr, nullptr));
    }
    void TearDown() override { host.DestroyWindow(); }
    template <class L> void create(L& list)
    {
        ASSERT_TRUE(list.Create(LVS_ICON | LVS_AUTOARRANGE | WS_VISIBLE, CRect(0, 0, 380, 380), &host, 5));
    }
    // Loads `first` into a new list and returns once its loader is held drawing its first file.
    void startHeld(FakeThumbnails& list, const std::string& first)
    {
        create(list);
        list.hold(first);
        list.LoadFolder(first.c_str());
        // From here on the first loader is known to be inside DrawThumbnail, so what the test does
        // next surely meets a live loader.
        ASSERT_TRUE(pumpUntil([&] { return list.someoneWaits(); }));
    }
    // A folder of n files named <prefix>0.pic ...
    std::string folder(const std::string& name, int n)
    {
        std::filesystem::create_directory(dir.path() / name);
        for (int i = 0; i < n; ++i)
            dir.write(name + "/" + name + std::to_string(i) + ".pic", "x");
        return dir.file(name);
    }
    CWnd host;
    TempDir dir;
};

} // namespace

TEST(ThumbnailGeometry, PicturesFitTheirCells)
{
    // 400 x 200 in a cell of 80 shrinks to 80 x 40, leaving 20 above and below. 100 x 300 in 64
    // shrinks to 21 x 64; of the 43 columns left over, 22 go to the left and 21 to the right.
    struct Case {
        int w, h, cell;
        RECT expected;
    } cases[] = {
        { 400, 200, 80, { 0, 20, 80, 60 } }, // wide: fitted to the width
        { 100, 300, 64, { 22, 0, 43, 64 } }, // tall: fitted to the height
        { 50, 30, 80, { 15, 25, 65, 55 } }, // small: never enlarged
    };
    for (const Case& c : cases) {
        RECT r = FitThumbnail(c.w, c.h, c.cell, c.cell);
        EXPECT_EQ(r.left, c.expected.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.expected.top) << c.w << "x" << c.h;
        EXPECT_EQ(r.right, c.expected.right) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.w << "x" << c.h;
    }
    // Only the last extension is cut, and a backslash separates folders just as a slash does.
    EXPECT_EQ(ThumbnailLabel("/art/a.b.png", TRUE), "a.b");
    EXPECT_EQ(ThumbnailLabel("/art/a.b.png", FALSE), "a.b.png");
    EXPECT_EQ(ThumbnailLabel("C:\\art\\noext", TRUE), "noext");
}

TEST_F(ThumbnailListTest, PicturesOfAFolderBecomeItemsWithTheirThumbnails)
{
    dir.write("wide.bmp", solidBmp(400, 200, 255, 0, 0));
    dir.write("tall.b.bmp", solidBmp(100, 300, 0, 0, 255));
    dir.write("notes.txt", "not a picture");
    dir.write("x.lay", "layout");
    dir.write(".hidden.bmp", solidBmp(4, 4, 0, 255, 0));
    std::filesystem::create_directory(dir.path() / "sub.bmp");
    CThumbnailListCtrl list;
    create(list);
    list.LoadFolder(dir.path().string().c_str());
    ASSERT_TRUE(pumpUntil([&] { return list.LiveLoaders() == 0; }));
    ASSERT_EQ(list.GetItemCount(), 2);
    // Compared as sets, because the order of items has a test of its own.
    std::set<std::string> labels { std::string(list.GetItemText(0, 0)), std::string(list.GetItemText(1, 0)) };
    EXPECT_EQ(labels, (std::set<std::string> { "tall.b", "wide" }));
    CImageList* images = list.GetImageList(LVSIL_NORMAL);
    ASSERT_NE(images, nullptr);
    // The four are wide.bmp, tall.b.bmp, notes.txt and x.lay; the hidden file and the folder named
    // like a picture are left out.
    EXPECT_EQ(images->GetImageCount(), 4); // every plain file counted, pictures or not
    for (int i = 0; i < 2; ++i) {
        LVITEM item {};
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        ASSERT_TRUE(list.GetItem(&item));
        // The pictures take the first cells in item order, although the files that are not
        // pictures were counted too.
        EXPECT_EQ(item.iImage, i);
        bool wide = list.GetItemPath(i) == CString(dir.file("wide.bmp").c_str());
        // The wide picture fills 80 x 40 at (0, 20); the tall one 26 x 80 at (27, 0).
        EXPECT_EQ(cellPixel(images, i, 40, 40), wide ? 0xFF0000u : 0x0000FFu);
        // (40, 10) lies above the wide picture and (10, 40) left of the tall one, so both show the
        // white background.
        EXPECT_EQ(cellPixel(images, i, wide ? 40 : 10, wide ? 10 : 40), 0xFFFFFFu);
    }
    list.m_bHideExtensions = FALSE;
    list.Reload();
    ASSERT_TRUE(pumpUntil([&] { return list.LiveLoaders() == 0 && list.GetItemCount() == 2; }));
    labels = { std::string(list.GetItemText(0, 0)), std::string(list.GetItemText(1, 0)) };
    EXPECT_EQ(labels, (std::set<std::string> { "tall.b.bmp", "wide.bmp" }));
}

TEST_F(ThumbnailListTest, OnlyTheNewestOfQuickFolderChangesFillsTheList)
{
    std::string a = folder("a", 5), b = folder("b", 3), c = folder("c", 2);
    FakeThumbnails list;
    startHeld(list, a);
    // Both changes are made while the first loader is stuck on a file of a, so it finds itself
    // outdated as soon as it is released.
    list.LoadFolder(b.c_str());
    list.LoadFolder(c.c_str());
    list.release();
    ASSERT_TRUE(pumpUntil([&] { return list.LiveLoaders() == 0; }));
    EXPECT_EQ(list.m_folder, CString(c.c_str()));
    ASSERT_EQ(list.GetItemCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::string(list.GetItemPath(i)).rfind(c, 0), 0u);
    EXPECT_EQ(list.drawnUnder(a).size(), 1u); // the old loader stopped before its next file
    EXPECT_TRUE(list.drawnUnder(b).empty()); // the waiting one left without loading
}

TEST_F(ThumbnailListTest, StoppingAndDestroyingWaitForEveryLoader)
{
    std::string a = folder("a", 4), b = folder("b", 4);
    {
        // Stop while one loader draws and another waits for its turn.
        FakeThumbnails list;
        startHeld(list, a);
        list.LoadFolder(b.c_str());
        // StopLoading waits for the loader held in DrawThumbnail, so the release has to come from
        // another thread; placed after the call on this one, it would never be reached.
        std::thread releaser([&] { list.release(); });
        list.StopLoading();
        releaser.join();
        // Checked without pumping messages: the loaders must be gone when StopLoading returns.
        EXPECT_EQ(list.LiveLoaders(), 0);
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_TRUE(list.drawnUnder(b).empty());
        EXPECT_TRUE(list.m_folder.IsEmpty());
    }
    {
        // The window goes while loaders are live; the object goes right after.
        auto list = std::make_unique<FakeThumbnails>();
        create(*list);
        // Holds only files under b; those of a would draw without waiting.
        list->hold(b);
        list->LoadFolder(a.c_str()); // superseded at once
        list->LoadFolder(b.c_str());
        ASSERT_TRUE(pumpUntil([&] { return list->someoneWaits(); }));
        std::thread releaser([&] { list->release(); });
        // Blocks on the held loader as StopLoading does, hence the second thread again.
        list->DestroyWindow();
        releaser.join();
        EXPECT_EQ(list->LiveLoaders(), 0);
        // Any loader still running would now call into a deleted object, so the count above must
        // be 0 first.
        list.reset();
    }
}

TEST_F(ThumbnailListTest, ItemsComeInNameOrderWhateverTheFolderGives)
{
    // Written in an order of their own; the file system may list them in any.
    std::filesystem::create_directory(dir.path() / "sorted");
    // b.pic and B.pic must be two files, which takes a file system that tells case apart;
    // otherwise the count of 6 is never reached.
    for (const char* name : { "b.pic", "IMG_10.pic", "a.pic", "C.pic", "IMG_02.pic", "B.pic" })
        dir.write(std::string("sorted/") + name, "x");
    FakeThumbnails list;
    create(list);
    list.m_bHideExtensions = FALSE;
    list.LoadFolder(dir.file("sorted").c_str());
    ASSERT_TRUE(pumpUntil([&] { return list.LiveLoaders() == 0 && list.GetItemCount() == 6; }));
    std::vector<std::string> labels;
    for (int i = 0; i < list.GetItemCount(); ++i)
        labels.push_back(std::string(list.GetItemText(i, 0)));
    // Case is ignored at first, which puts B between a and C; names that differ in case alone come
    // capital first.
    EXPECT_EQ(labels,
        (std::vector<std::string> { "a.pic", "B.pic", "b.pic", "C.pic", "IMG_02.pic", "IMG_10.pic" }));
}
