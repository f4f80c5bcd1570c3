// The layouts shipped beside the program: every one reads back as objects and has its
// 120 x 120 thumbnail.
#include "labeldoc/document/LayoutFile.h"
#include "labeldoc/objects/Image.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(ShippedLayouts, EveryPageKindHasLayoutsThatReadBack)
{
    const fs::path root = fs::path(GALLERY_FIXTURE_DIR) / "../../../../resources/zelvane/gallery/layouts";
    for (const char* kind : { "disk", "front", "inside", "back" }) {
        // Counted for each kind apart, so that one empty folder fails the test instead of passing
        // with no layout read.
        int count = 0;
        for (const auto& entry : fs::directory_iterator(root / kind)) {
            if (entry.path().extension() != ".lay")
                continue;
            SCOPED_TRACE(entry.path().string());
            ++count;
            CObList objects;
            ASSERT_TRUE(ReadLayoutFile(entry.path().c_str(), objects));
            EXPECT_GT(objects.GetCount(), 0);
            // The list holds bare pointers and does not delete them, so each object is removed and
            // deleted here.
            while (!objects.IsEmpty())
                delete objects.RemoveHead();
            CImage thumbnail(POINT { 0, 0 });
            fs::path jpg = entry.path();
            // replace_extension changes the path in place, hence the copy; front/x.lay, say, is
            // checked against front/x.jpg in the same folder.
            ASSERT_TRUE(thumbnail.LoadFile(jpg.replace_extension(".jpg").c_str()));
            EXPECT_EQ(thumbnail.GetWidth(), 120);
            EXPECT_EQ(thumbnail.GetHeight(), 120);
        }
        EXPECT_GT(count, 0) << kind;
    }
}
