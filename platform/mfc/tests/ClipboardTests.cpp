// The clipboard inside one program: text, pictures, a registered format and file lists go
// in as global memory blocks and come back out; other programs' data (put on Qt's clipboard
// directly) is read as the same formats.
#include "platform/mfc/afxole.h"
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/mfctesting.h"
#include "platform/mfc/tests/ClipboardBlocks.h"
#include "platform/win/DropFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace clipboard_test;

namespace
{

// 3 x 2: red, green, blue over white, black, grey.
std::string smallDib()
{
    return packedDib(3, 2,
        std::string("\xff\xff\xff\x00\x00\x00\x80\x80\x80\x00\x00\x00", 12)
            + std::string("\x00\x00\xff\x00\xff\x00\xff\x00\x00\x00\x00\x00", 12));
}

// Places blocks as a program does: open, empty, set each, close.
bool place(std::initializer_list<std::pair<UINT, HGLOBAL>> blocks)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    for (const auto& [format, block] : blocks)
        if (!SetClipboardData(format, block))
            return false;
    return CloseClipboard() != FALSE;
}

std::string read(UINT format)
{
    if (!OpenClipboard(nullptr))
        return "<not opened>";
    HANDLE block = GetClipboardData(format);
    std::string out = block ? bytesOf(block) : "<none>";
    CloseClipboard();
    return out;
}

} // namespace

TEST(Clipboard, WhatAProgramPlacesComesBackAndIsOfferedToOthers)
{
    const UINT zvd = RegisterClipboardFormat("CF_ZVD");
    EXPECT_GE(zvd, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("cf_zvd"), zvd);
    EXPECT_NE(RegisterClipboardFormat("CF_ZVD2"), zvd);
    const std::string archive("\x01\x00\xff\x00objects", 11);
    const std::string dib = smallDib();
    ASSERT_TRUE(place({ { CF_TEXT, blockWith("Hello, disc\0", 12) },
        { zvd, blockWith(archive.data(), archive.size()) }, { CF_DIB, blockWith(dib.data(), dib.size()) } }));

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(zvd));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    EXPECT_EQ(read(CF_TEXT), std::string("Hello, disc\0", 12));
    EXPECT_EQ(read(zvd), archive);
    EXPECT_EQ(read(CF_DIB), dib);

    // What other programs see.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), "Hello, disc");
    EXPECT_EQ(
        mime->data("application/x-cdsuite-format-cf_zvd"), QByteArray(archive.data(), int(archive.size())));
    for (const char* type : { "image/png", "image/bmp" }) {
        QImage img = QImage::fromData(mime->data(type));
        ASSERT_EQ(img.size(), QSize(3, 2)) << type;
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFF0000u) << type;
        EXPECT_EQ(img.pixel(2, 0) & 0xFFFFFF, 0x0000FFu) << type;
        EXPECT_EQ(img.pixel(2, 1) & 0xFFFFFF, 0x808080u) << type;
    }
}

TEST(Clipboard, OtherProgramsDataIsReadAsWindowsFormats)
{
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 255));
    picture.setPixel(1, 2, qRgba(0, 0, 0, 0)); // transparent: white on the label
    auto* mime = new QMimeData;
    mime->setText("Grüße\nzwei");
    mime->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(mime);

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("CF_ZVD")));
    EXPECT_EQ(read(CF_TEXT), std::string("Grüße\nzwei") + '\0');

    // A 24-bit bottom-up DIB that the drawing side reads back to the same pixels.
    const std::string dib = read(CF_DIB);
    BITMAPINFOHEADER bh;
    ASSERT_GE(dib.size(), sizeof(bh));
    std::memcpy(&bh, dib.data(), sizeof(bh));
    EXPECT_EQ(bh.biBitCount, 24);
    EXPECT_EQ(bh.biHeight, 3);
    EXPECT_EQ(dib.size(), sizeof(bh) + 3 * 12);
    HBITMAP bitmap = mfc_internal::bitmapFromDib(dib.data(), dib.size());
    QImage back = mfc_internal::imageFromBitmap(bitmap);
    DeleteObject(bitmap);
    EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(back.pixel(1, 2) & 0xFFFFFF, 0xFFFFFFu);

    // The block stays the same while the data does, and goes when the data changes.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE first = GetClipboardData(CF_TEXT);
    EXPECT_EQ(GetClipboardData(CF_TEXT), first);
    CloseClipboard();
    QGuiApplication::clipboard()->setText("neu");
    EXPECT_EQ(read(CF_TEXT), std::string("neu") + '\0');
}

TEST(Clipboard, FileListsTravelAsUriListsAndKeepTheirBlock)
{
    // The data-disc burner's copy: a DROPFILES block of UTF-16 names.
    HGLOBAL block = platform::MakeDropFiles({ "/tmp/cd one/a.iso", "/tmp/b#.wav" });
    const std::string raw = bytesOf(block);
    ASSERT_TRUE(place({ { CF_HDROP, block } }));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_EQ(mime->urls().size(), 2);
    EXPECT_EQ(mime->urls()[0].toLocalFile(), "/tmp/cd one/a.iso");
    EXPECT_EQ(mime->urls()[1].toLocalFile(), "/tmp/b#.wav");
    EXPECT_TRUE(mime->data("x-special/gnome-copied-files").startsWith("copy\nfile:///tmp/cd%20one/a.iso"));

    // The paste: the block as it was placed, owned by the caller and read by DragQueryFile.
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_TRUE(data.IsDataAvailable(CF_HDROP));
    HGLOBAL copy = data.GetGlobalData(CF_HDROP);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(bytesOf(copy), raw);
    HDROP drop = static_cast<HDROP>(copy);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    char name[MAX_PATH];
    EXPECT_EQ(DragQueryFile(drop, 1, name, sizeof name), 11u);
    EXPECT_STREQ(name, "/tmp/b#.wav");
    DragFinish(drop);

    // A file manager's copy: only a uri-list, local files only.
    auto* theirs = new QMimeData;
    theirs->setUrls({ QUrl::fromLocalFile("/srv/x.mp3"), QUrl("https://example.invalid/y") });
    QGuiApplication::clipboard()->setMimeData(theirs);
    HGLOBAL list = data.GetGlobalData(CF_HDROP);
    ASSERT_NE(list, nullptr);
    platform::DropFileList files;
    ASSERT_TRUE(platform::ReadDropFiles(list, files));
    EXPECT_EQ(files.names, std::vector<std::string> { "/srv/x.mp3" });
    GlobalFree(list);

    theirs = new QMimeData;
    theirs->setUrls({ QUrl("https://example.invalid/y") });
    QGuiApplication::clipboard()->setMimeData(theirs);
    EXPECT_FALSE(data.IsDataAvailable(CF_HDROP));
    EXPECT_EQ(data.GetGlobalData(CF_HDROP), nullptr);
}

TEST(Clipboard, OpeningRulesAndFailures)
{
    // One opener at a time; another program holding it open makes a copy fail cleanly.
    ASSERT_TRUE(place({ { CF_TEXT, blockWith("keep", 5) } }));
    {
        mfc_testing::ClipboardHeldElsewhere held;
        EXPECT_FALSE(OpenClipboard(nullptr));
        COleDataObject data;
        EXPECT_FALSE(data.AttachClipboard());
    }
    EXPECT_EQ(read(CF_TEXT), std::string("keep", 5));

    HWND a = HWND(uintptr_t(0x1001)), b = HWND(uintptr_t(0x1003));
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_TRUE(OpenClipboard(a));
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr); // no rendering on request
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), a);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // not open

    // A picture block that is no DIB is refused and the clipboard keeps what it had.
    ASSERT_TRUE(place({ { CF_TEXT, blockWith("still", 6) } }));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL junk = blockWith("not a dib", 9);
    EXPECT_EQ(SetClipboardData(CF_DIB, junk), nullptr);
    GlobalFree(junk);
    CloseClipboard();
    EXPECT_EQ(read(CF_TEXT), std::string("still", 6));
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    char name[16];
    EXPECT_EQ(GetClipboardFormatName(RegisterClipboardFormat("CF_ZVD"), name, sizeof name), 6);
    EXPECT_STREQ(name, "CF_ZVD");
}
