// Pictures through the view: importing a file with the image tool, a file as the page's
// background, an image object made the background, a picture pasted from the clipboard, and
// resizing with the keep-aspect rule.
#include "labelapp/view/tests/ViewTesting.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/MemoryStatus.h"
#include "platform/win/MessageBox.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"
#include "testing/TempDir.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
class Pictures : public ViewTest
{
public:
    void SetUp() override
    {
        ViewTest::SetUp();
        command(ID_ZOOM_100);
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(qRgb(0, 128, 255));
        png_ = dir_.file("blue.png");
        ASSERT_TRUE(picture.save(QString::fromStdString(png_), "PNG"));
    }
    int undoSteps() const { return int(doc()->m_undo.GetCount()) - 1; }
    // The picture on the clipboard as a packed DIB, as another program offers it.
    void offerDib(const QImage& picture)
    {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "BMP"));
        const QByteArray dib = bmp.mid(14); // without the file header
        ASSERT_TRUE(::OpenClipboard(view()->m_hWnd));
        ::EmptyClipboard();
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size_t(dib.size()));
        memcpy(::GlobalLock(block), dib.constData(), size_t(dib.size()));
        ::GlobalUnlock(block);
        ::SetClipboardData(CF_DIB, block);
        ::CloseClipboard();
    }
    testing_support::TempDir dir_;
    std::string png_;
};
} // namespace

TEST_F(Pictures, TheImageToolImportsAFile)
{
    command(ID_TOOL_IMAGE);
    mfc_testing::scriptFileDialogs({ { png_ } });
    drag(100, 100, 200, 150);
    ASSERT_EQ(objectCount(), 1);
    auto* image = dynamic_cast<CImage*>(objectAt(0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->m_x, 800);
    EXPECT_EQ(bar().shown, image);
    EXPECT_EQ(undoSteps(), 1);
    // A file neither loader takes is said so and changes nothing: no step, and a saved
    // document stays unmodified.
    doc()->SetModifiedFlag(FALSE);
    const std::string text = dir_.write("notes.png", "not a picture");
    command(ID_TOOL_IMAGE);
    mfc_testing::scriptFileDialogs({ { text } });
    platform::ScriptedMessageBoxes boxes({ IDOK });
    down(300, 300);
    up(300, 300);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(
        boxes.boxes()[0].text, "Can not open file " + text + "\nIt is not a PNG file, or it is damaged.");
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_FALSE(doc()->IsModified());
    command(ID_EDIT_UNDO); // the step of the import before it
    EXPECT_EQ(objectCount(), 0);
}

// A small file of a large picture (8192 x 8192, 192 MiB of pixels) while the machine has
// 64 MiB free: refused with the tool's message before it is decoded; nothing changes.
TEST_F(Pictures, APictureTheMachineHasNoMemoryForIsRefused)
{
    QImage picture(8192, 8192, QImage::Format_Mono);
    picture.fill(0);
    const std::string big = dir_.file("big.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(big), "PNG"));
    platform::FakeAvailableMemory memory(uint64_t(64) << 20);
    command(ID_TOOL_IMAGE);
    mfc_testing::scriptFileDialogs({ { big } });
    platform::ScriptedMessageBoxes boxes({ IDOK, IDOK });
    drag(100, 100, 200, 150);
    // The box says why, and what the picture would need.
    const std::string why
        = "\nThe picture is too large for the memory free: 8192 x 8192 pixels need 256 MB, and "
          "64 MB are free.";
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Can not open file " + big + why);
    EXPECT_EQ(objectCount(), 0);
    EXPECT_FALSE(doc()->IsModified());
    view()->SetBackgroundImageFile(big.c_str());
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "Invalid image format!" + why);
    EXPECT_EQ(page()->m_pBackground, nullptr);
    // A picture that fits is placed as before.
    platform::FakeAvailableMemory plenty(uint64_t(1) << 40);
    command(ID_TOOL_IMAGE);
    mfc_testing::scriptFileDialogs({ { png_ } });
    drag(100, 100, 200, 150);
    EXPECT_EQ(objectCount(), 1);
}

TEST_F(Pictures, AFileBecomesTheBackgroundOfThePageSize)
{
    view()->SetBackgroundImageFile(png_.c_str());
    auto* background = dynamic_cast<CImage*>(page()->m_pBackground);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->m_width, page()->m_nWidth);
    EXPECT_EQ(background->m_height, -page()->m_nHeight);
    EXPECT_TRUE(background->m_bPageBackground);
    EXPECT_TRUE(enabled(ID_REMOVE_BACKGROUND_IMAGE));
    // The gallery's checkpoint after it; undo takes it away again.
    doc()->CheckPointForProperty();
    command(ID_EDIT_UNDO);
    EXPECT_EQ(page()->m_pBackground, nullptr);
    command(ID_EDIT_REDO);
    EXPECT_TRUE(dynamic_cast<CImage*>(page()->m_pBackground));

    platform::ScriptedMessageBoxes boxes({ IDOK });
    view()->SetBackgroundImageFile(dir_.write("bad.png", "no").c_str());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Invalid image format!\nIt is not a PNG file, or it is damaged.");
    EXPECT_TRUE(page()->m_pBackground);
}

// Files as users pick them: a PNG named .jpg is refused with what it is; a JPEG cut short is
// placed with what it holds and one notice, through the tool and as the background.
TEST_F(Pictures, MisnamedAndCutPicturesSayWhatTheyAre)
{
    const std::string misnamed = dir_.file("photo.jpg");
    ASSERT_TRUE(QImage(QString::fromStdString(png_)).save(QString::fromStdString(misnamed), "PNG"));
    QImage photo(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            photo.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x * y) & 255));
    const std::string whole = dir_.file("whole.jpg");
    ASSERT_TRUE(photo.save(QString::fromStdString(whole), "JPEG", 95));
    const std::string cut = dir_.write("cut.jpg", testing_support::TempDir::read(whole).substr(0, 5120));
    const std::string notice = "\nThe file ends early: the picture is shown as far as the file holds it.";

    platform::ScriptedMessageBoxes boxes({ IDOK, IDOK, IDOK, IDOK });
    command(ID_TOOL_IMAGE);
    mfc_testing::scriptFileDialogs({ { misnamed } });
    drag(100, 100, 200, 150);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Can not open file " + misnamed + "\nIt is a PNG file, not JPEG.");
    EXPECT_EQ(objectCount(), 0);

    command(ID_TOOL_IMAGE);
    mfc_testing::scriptFileDialogs({ { cut } });
    drag(100, 100, 200, 150);
    ASSERT_EQ(objectCount(), 1);
    EXPECT_EQ(dynamic_cast<CImage*>(objectAt(0))->GetWidth(), 300);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, cut + notice);
    EXPECT_EQ(undoSteps(), 1);

    view()->SetBackgroundImageFile(cut.c_str());
    EXPECT_TRUE(page()->m_pBackground);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[2].text, cut + notice);
    // A whole file says nothing.
    view()->SetBackgroundImageFile(whole.c_str());
    EXPECT_EQ(boxes.boxes().size(), 3u);
}

TEST_F(Pictures, AnImageObjectBecomesTheBackgroundInOneStep)
{
    auto* image = new CImage(CRect(1000, -1000, 3000, -2000));
    ASSERT_TRUE(image->LoadFile(png_.c_str()));
    doc()->AddObject(image);
    view()->SelectObject(image);
    view()->OnDocumentChanged();
    EXPECT_TRUE(enabled(ID_SET_BACKGROUND_IMAGE));
    command(ID_SET_BACKGROUND_IMAGE);
    EXPECT_EQ(page()->m_pBackground, image);
    EXPECT_EQ(objectCount(), 0);
    EXPECT_EQ(image->m_width, page()->m_nWidth);
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_TRUE(doc()->IsModified());
    // Undo gives the object back and takes the background away.
    command(ID_EDIT_UNDO);
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(page()->m_pBackground, nullptr);
    EXPECT_EQ(objectAt(0)->m_x, 1000);
}

TEST_F(Pictures, APhotoTakenUprightStandsUprightOnThePage)
{
    // A portrait camera's file: stored on its side, marked Exif orientation 6; upright it is
    // 32 x 16 pixels, red at the top left and yellow at the bottom right.
    command(ID_TOOL_IMAGE);
    mfc_testing::scriptFileDialogs({ { std::string(PHOTO_FIXTURE_DIR) + "/orient-6.jpg" } });
    // On the disc, between its hole and its edge.
    down(420, 420);
    up(420, 420);
    ASSERT_EQ(objectCount(), 1);
    auto* photo = dynamic_cast<CImage*>(objectAt(0));
    ASSERT_TRUE(photo);
    // Sized by its upright picture (10 pixels a millimetre) before anything drew it.
    EXPECT_EQ(photo->m_width, 320);
    EXPECT_EQ(photo->m_height, -160);
    auto near = [](unsigned rgb, unsigned expected) {
        for (int shift : { 0, 8, 16 })
            if (std::abs(int((rgb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 40)
                return false;
        return true;
    };
    paint();
    const int x = view()->Geometry().MarginX() + photo->m_x / 10,
              y = view()->Geometry().MarginY() - photo->m_y / 10;
    EXPECT_TRUE(near(surfacePixel(x + 8, y + 4), 0xFF0000));
    EXPECT_TRUE(near(surfacePixel(x + 24, y + 4), 0x00FF00));
    EXPECT_TRUE(near(surfacePixel(x + 24, y + 12), 0xFFFF00));
}

TEST_F(Pictures, APastedPictureBecomesAnImage)
{
    QImage picture(3, 2, QImage::Format_RGB888);
    picture.fill(qRgb(255, 0, 0));
    offerDib(picture);
    command(ID_EDIT_PASTE);
    ASSERT_EQ(objectCount(), 1);
    auto* image = dynamic_cast<CImage*>(objectAt(0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(Pictures, KeepAspectResizingKeepsTheProportions)
{
    auto* image = new CImage(CRect(1000, -1000, 3000, -2000));
    ASSERT_TRUE(image->LoadFile(png_.c_str()));
    image->m_x = 1000;
    image->m_y = -1000;
    image->m_width = 2000;
    image->m_height = -1000;
    image->m_bKeepAspect = TRUE;
    doc()->AddObject(image);
    view()->SelectObject(image);
    // The right handle (3) dragged 30 pixels right: the width grows by 300, the height by half
    // as much, and the left and top edges stay.
    move(20 + 300, 20 + 150, false);
    ASSERT_EQ(view()->Gesture().DragMode(), 3);
    down(320, 170);
    move(350, 170);
    EXPECT_EQ(image->m_width, 2300);
    EXPECT_EQ(image->m_height, -1150);
    EXPECT_EQ(image->m_x, 1000);
    EXPECT_EQ(image->m_y, -1000);
    up(350, 170);
    // The top-left handle (0) dragged 10 pixels up: the height grows by 100, the width by
    // twice as much, and the bottom-right corner stays.
    view()->SelectObject(image);
    move(20 + 100, 20 + 100, false);
    ASSERT_EQ(view()->Gesture().DragMode(), 0);
    down(120, 120);
    move(120, 110);
    EXPECT_EQ(image->m_height, -1250);
    EXPECT_EQ(image->m_width, 2500);
    EXPECT_EQ(image->Right(), 3300);
    EXPECT_EQ(image->Bottom(), -2150);
    up(120, 110);
}

// Pictures placed at their own size (the browser's and the gallery's, a paste, a click with the
// image tool) that are larger than the page fit it in their own proportions, moved back onto
// the page; at this screen's 10 pixels a millimetre a picture of 2000 x 1500 pixels is
// 200 x 150 mm, on a disc page of 120 mm. Smaller ones keep their size and point; a box dragged
// with the image tool keeps its shape.
TEST_F(Pictures, PicturesPlacedAtTheirOwnSizeFitThePage)
{
    ASSERT_EQ(page()->m_nWidth, 12000);
    ASSERT_EQ(page()->m_nHeight, 12000);
    struct Case {
        int w, h;
        POINT at;
        RECT box; // where it lands
    } cases[] = {
        { 2000, 1500, { 2000, -2000 }, { 0, -2000, 12000, -11000 } },
        { 60000, 300, { 2000, -2000 }, { 0, -2000, 12000, -2060 } },
        { 150, 75000, { 2000, -2000 }, { 2000, 0, 2024, -12000 } },
        { 40, 20, { 2000, -2000 }, { 2000, -2000, 2400, -2200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        auto* image = new CImage(c.at);
        ASSERT_TRUE(image->Create(c.w, c.h, 1, IMAGE_FORMAT_BMP));
        view()->InsertObject(image);
        EXPECT_EQ(image->m_x, c.box.left);
        EXPECT_EQ(image->m_y, c.box.top);
        EXPECT_EQ(image->Right(), c.box.right);
        EXPECT_EQ(image->Bottom(), c.box.bottom);
    }
    const std::string saved = doc()->StoreBytes();
    CLabelDocument opened(StockDefaults { "", "", "" });
    EXPECT_TRUE(opened.LoadBytes(saved.data(), saved.size()));

    // A paste of a picture as large.
    QImage large(2000, 1500, QImage::Format_RGB888);
    large.fill(qRgb(0, 128, 255));
    offerDib(large);
    const int before = objectCount();
    command(ID_EDIT_PASTE);
    ASSERT_EQ(objectCount(), before + 1);
    CBaseObject* pasted = objectAt(before);
    EXPECT_EQ(pasted->m_width, 12000);
    EXPECT_EQ(pasted->m_height, -9000);
    EXPECT_EQ(pasted->m_x, 0);

    // A click with the image tool places it at its own size, fitted; a dragged box keeps the
    // box's shape, though "Keep Aspect Ratio" is ticked.
    const std::string file = dir_.file("large.png");
    ASSERT_TRUE(large.save(QString::fromStdString(file), "PNG"));
    command(ID_TOOL_IMAGE);
    mfc_testing::scriptFileDialogs({ { file } });
    down(300, 300);
    up(300, 300);
    ASSERT_EQ(objectCount(), before + 2);
    CBaseObject* clicked = objectAt(before + 1);
    EXPECT_EQ(clicked->m_width, 12000);
    EXPECT_EQ(clicked->m_height, -9000);
    command(ID_TOOL_IMAGE);
    mfc_testing::scriptFileDialogs({ { file } });
    drag(100, 100, 200, 200);
    ASSERT_EQ(objectCount(), before + 3);
    auto* dragged = dynamic_cast<CImage*>(objectAt(before + 2));
    ASSERT_TRUE(dragged);
    EXPECT_TRUE(dragged->m_bKeepAspect);
    EXPECT_EQ(dragged->m_width, 1000);
    EXPECT_EQ(dragged->m_height, -1000);
}
