// A program on the X11 clipboard for the tests between processes.
//   clipboard_peer put        places text, a picture, a registered format and a file list,
//                             prints "ready" and keeps them until its input closes
//   clipboard_peer get KIND   prints what the clipboard holds as text, dib (size and the
//                             corner pixels), zvd (the bytes) or files (one name a line)
#include "platform/mfc/afxole.h"
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/tests/ClipboardBlocks.h"
#include "platform/win/DropFiles.h"

#include <QApplication>
#include <QImage>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace clipboard_test;

namespace
{

// The bytes of a copy the data object hands over, which the caller frees.
std::string takeBytes(HGLOBAL copy)
{
    std::string out = bytesOf(copy);
    GlobalFree(copy);
    return out;
}

// 2 x 2: top row red, green; bottom row blue, white.
std::string pictureDib()
{
    return packedDib(2, 2,
        std::string("\xff\x00\x00\xff\xff\xff\x00\x00", 8)
            + std::string("\x00\x00\xff\x00\xff\x00\x00\x00", 8));
}

int put(QApplication& app)
{
    if (!OpenClipboard(nullptr))
        return 1;
    EmptyClipboard();
    SetClipboardData(CF_TEXT, blockWith(std::string("Zelvane label \xe2\x9c\x93") + '\0'));
    SetClipboardData(CF_DIB, blockWith(pictureDib()));
    SetClipboardData(RegisterClipboardFormat("CF_ZVD"), blockWith(std::string("\x01\x00zvd\xff", 6)));
    SetClipboardData(CF_HDROP, platform::MakeDropFiles({ "/tmp/disc one/a.iso", "/tmp/b.wav" }));
    CloseClipboard();
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c;
        if (read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    return app.exec();
}

int get(const std::string& kind)
{
    COleDataObject data;
    if (!data.AttachClipboard())
        return 1;
    if (kind == "text") {
        std::string text = takeBytes(data.GetGlobalData(CF_TEXT));
        std::fputs(text.c_str(), stdout);
    } else if (kind == "zvd") {
        std::string bytes = takeBytes(data.GetGlobalData(RegisterClipboardFormat("CF_ZVD")));
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    } else if (kind == "dib") {
        std::string dib = takeBytes(data.GetGlobalData(CF_DIB));
        HBITMAP bitmap = mfc_internal::bitmapFromDib(dib.data(), dib.size());
        QImage img = mfc_internal::imageFromBitmap(bitmap);
        DeleteObject(bitmap);
        if (img.isNull())
            return 2;
        std::printf("%dx%d %06x %06x\n", img.width(), img.height(), img.pixel(0, 0) & 0xFFFFFF,
            img.pixel(img.width() - 1, img.height() - 1) & 0xFFFFFF);
    } else if (kind == "files") {
        HGLOBAL block = data.GetGlobalData(CF_HDROP);
        platform::DropFileList list;
        if (!platform::ReadDropFiles(block, list))
            return 2;
        for (const std::string& name : list.names)
            std::printf("%s\n", name.c_str());
        GlobalFree(block);
    } else {
        return 3;
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "put")
        return put(app);
    if (command == "get" && argc > 2)
        return get(argv[2]);
    std::fprintf(stderr, "usage: clipboard_peer put | get text|dib|zvd|files\n");
    return 3;
}
