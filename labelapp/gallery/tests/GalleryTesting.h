#pragma once
// The art gallery bar beside the editing view in a frame of its own (offscreen), with the
// user's folders in a temporary configuration folder.
#include "labelapp/gallery/ArtGalleryBar.h"
#include "labelapp/view/tests/ViewTesting.h"
#include "testing/TempDir.h"

#include <initializer_list>
#include <set>
#include <string>

using testing_support::TempDir;

class GalleryBarTest : public ViewTest
{
public:
    void SetUp() override;
    void TearDown() override;

    CArtGalleryBar& gallery() { return gallery_; }
    CBaseObject* shownInBar() const { return bar().shown; }

    // Points the Layouts list at these folders ("" for none) and waits for `count` items.
    void loadLayouts(const std::string& shipped, const std::string& user, int count);
    static void waitForList(CThumbnailListCtrl& list, int count);
    // Selects the item of that file name alone.
    static void selectOnly(CThumbnailListCtrl& list, const char* fileName);

    static std::string fixture(const char* name);
    // A small picture in the form its file name's extension names (PNG or JPEG).
    static std::string picture(const std::string& name);
    static void writeFile(const std::string& path, const std::string& bytes);
    static std::string folderOf(const TempDir& dir) { return dir.path().string() + "/"; }
    // Every file of the folders (full paths).
    static std::set<std::string> filesIn(std::initializer_list<std::string> folders);
    static CBaseObject* makeShape(int x, int y);

    TempDir config_;
    CArtGalleryBar gallery_;
};
