/*
 * Puts an art gallery bar in a test's frame and gives tests the means to fill its lists, select
 * items and handle files. SetUp points XDG_CONFIG_HOME at the temporary folder before the base
 * fixture and the bar come up, and TearDown goes back in the reverse order. Loading goes through
 * waitForList, so a test can read the items as soon as a helper returns.
 */
#include "labelapp/gallery/tests/GalleryTesting.h"

#include "labeldoc/objects/Shape.h"
#include "testing/gui/GuiSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

void GalleryBarTest::SetUp()
{
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    ViewTest::SetUp();
    ASSERT_TRUE(gallery_.Create("Art Gallery", frame(), 121));
    gallery_.MoveWindow(0, 0, 240, 400);
    // The shipped folders beside the test program hold nothing the tests count on.
    waitForList(gallery_.m_listStamps, -1);
    waitForList(gallery_.m_listBackgrounds, -1);
    waitForList(gallery_.m_listLayouts, -1);
}

void GalleryBarTest::TearDown()
{
    if (gallery_.GetSafeHwnd())
        gallery_.DestroyWindow();
    ViewTest::TearDown();
    unsetenv("XDG_CONFIG_HOME");
}

void GalleryBarTest::loadLayouts(const std::string& shipped, const std::string& user, int count)
{
    // A missing shipped folder shows nothing of its own.
    const std::string first = shipped.empty() ? config_.file("no-shipped-layouts/") : shipped;
    gallery_.m_listLayouts.LoadFolder(first.c_str(), user.c_str());
    waitForList(gallery_.m_listLayouts, count);
}

void GalleryBarTest::waitForList(CThumbnailListCtrl& list, int count)
{
    // A negative count waits for the loaders alone, whatever they found. A failure here ends only
    // this helper; the calling test runs on.
    ASSERT_TRUE(gui_test::pumpUntil([&] {
        return list.LiveLoaders() == 0 && (count < 0 || list.GetItemCount() == count);
    })) << "items "
        << list.GetItemCount() << ", expected " << count;
    gui_test::pump();
}

void GalleryBarTest::selectOnly(CThumbnailListCtrl& list, const char* fileName)
{
    bool found = false;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const bool hit = fs::path(std::string(list.GetItemPath(i))).filename() == fileName;
        // The mask limits the change to the selected bit, and a state of 0 under it deselects, so
        // an earlier selection is cleared on the way.
        list.SetItemState(i, hit ? LVIS_SELECTED : 0, LVIS_SELECTED);
        found = found || hit;
    }
    ASSERT_TRUE(found) << fileName;
}

std::string GalleryBarTest::fixture(const char* name)
{
    return std::string(GALLERY_FIXTURE_DIR) + "/" + name;
}

std::string GalleryBarTest::picture(const std::string& name)
{
    const std::string extension = fs::path(name).extension().string();
    // Any extension but a lower-case ".png" gets the JPEG bytes.
    return TempDir::read(fixture(extension == ".png" ? "dot.png" : "dot.jpg"));
}

void GalleryBarTest::writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> GalleryBarTest::filesIn(std::initializer_list<std::string> folders)
{
    std::set<std::string> files;
    for (const std::string& folder : folders)
        for (const auto& entry : fs::directory_iterator(folder))
            files.insert((fs::path(folder) / entry.path().filename()).string());
    return files;
}

CBaseObject* GalleryBarTest::makeShape(int x, int y)
{
    // The bottom is y - 100 because logical y grows upwards.
    return new CShape(CRect(x, y, x + 100, y - 100), CShape::rectangle, RGB(10, 20, 30), RGB(0, 0, 0));
}
