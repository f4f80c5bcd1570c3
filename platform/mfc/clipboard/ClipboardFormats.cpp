// The clipboard's Windows formats as the MIME types other programs exchange: text, pictures,
// file lists and the program's registered formats.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/gdi/GdiBridge.h"
#include "platform/mfc/internal/Clipboard_p.h"
#include "platform/mfc/internal/QtText_p.h"
#include "platform/win/DropFiles.h"
#include "platform/win/Files.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace mfc_internal;

namespace
{

const char* const kText = "text/plain";
const char* const kPng = "image/png";
const char* const kBmp = "image/bmp";
const char* const kUris = "text/uri-list";
const char* const kGnomeFiles = "x-special/gnome-copied-files";
// The DROPFILES block itself, so names and flags come back exactly as they were placed.
const char* const kDropFiles = "application/x-cdsuite-dropfiles";
// Registered ids count up from here; a smaller number has no entry in the table and so no name.
const UINT kFirstRegistered = 0xC000;

// Names are only ever appended, so an index, and with it the id handed out for it, keeps its
// meaning as long as the program runs. Both functions that touch the list hold the mutex.
struct Registered {
    std::mutex mutex;
    std::vector<std::string> names; // format kFirstRegistered + index
};
Registered& registered()
{
    // The table is never deleted, so code that runs while static objects are being destroyed can
    // still use it.
    static auto* r = new Registered;
    return *r;
}

std::string lower(std::string s)
{
    // The cast matters: std::tolower is undefined for the negative values a plain char may hold.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A packed DIB of 24 bits, bottom-up, from any picture (transparency over white).
QByteArray dibOf(const QImage& picture)
{
    // A 24-bit DIB has no alpha, so the picture is painted onto an opaque white canvas. The
    // painter's own scope ends the painting before the pixels are read below.
    QImage img(picture.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.drawImage(0, 0, picture);
    }
    const int w = img.width(), h = img.height();
    // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16, a
    // width of 4 needs 12 and stays at 12.
    const int stride = (w * 3 + 3) & ~3;
    BITMAPINFOHEADER bh {};
    bh.biSize = sizeof(bh);
    bh.biWidth = w;
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = 24;
    bh.biCompression = BI_RGB;
    bh.biSizeImage = DWORD(stride) * DWORD(h);
    bh.biXPelsPerMeter = bh.biYPelsPerMeter = 3780; // 96 dots per inch
    // The zero fill also sets the padding at the end of each row, which the loop below does not
    // write.
    QByteArray out(int(sizeof(bh)) + stride * h, '\0');
    std::memcpy(out.data(), &bh, sizeof(bh));
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        // Rows are stored last first: with h = 3, source row 0 lands two strides after the header
        // and row 2 directly after it.
        auto* dst = reinterpret_cast<uint8_t*>(out.data()) + sizeof(bh) + size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = uint8_t(qBlue(src[x]));
            dst[3 * x + 1] = uint8_t(qGreen(src[x]));
            dst[3 * x + 2] = uint8_t(qRed(src[x]));
        }
    }
    return out;
}

QImage pictureOfDib(const QByteArray& dib)
{
    HBITMAP bitmap = bitmapFromDib(dib.constData(), size_t(dib.size()));
    if (!bitmap)
        return QImage();
    QImage img = imageFromBitmap(bitmap);
    DeleteObject(bitmap);
    return img;
}

QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// The first picture `mime` holds: BMP or PNG first, then any other picture type.
QImage pictureOf(const QMimeData& mime)
{
    // The order is the preference: the first type that decodes wins, and one that is listed but
    // does not decode is passed over for the next.
    QStringList types { kBmp, kPng };
    for (const QString& f : mime.formats())
        if (f.startsWith("image/") && !types.contains(f))
            types << f;
    for (const QString& t : types) {
        if (!mime.hasFormat(t))
            continue;
        QImage img = QImage::fromData(mime.data(t));
        if (!img.isNull())
            return img;
    }
    // Last resort for an image object that none of the encoded types above could supply.
    if (mime.hasImage())
        return qvariant_cast<QImage>(mime.imageData());
    return QImage();
}

} // namespace

bool mfc_internal::validUtf8(const std::string& bytes)
{
    // A byte sequence that is not UTF-8 decodes to U+FFFD, so the round trip changes it: a lone E9
    // comes back as EF BF BD and the comparison fails.
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    return QString::fromUtf8(raw).toUtf8() == raw;
}

// The local files of the URLs, as the bytes the file system names them by: percent-decoded
// from the URL itself, since QUrl::toLocalFile() turns bytes that are not UTF-8 into U+FFFD
// and so names a file that does not exist.
std::vector<std::string> mfc_internal::localFiles(const QMimeData& mime)
{
    std::vector<std::string> files;
    for (const QUrl& u : mime.urls()) {
        if (!u.isLocalFile())
            continue;
        // The fully encoded path is plain ASCII, so toLatin1() loses nothing; "%E9" then becomes
        // the single byte E9.
        const QByteArray path = QByteArray::fromPercentEncoding(u.path(QUrl::FullyEncoded).toLatin1());
        if (path.isEmpty())
            continue;
        std::string file = u.host().isEmpty() ? std::string() : "//" + us(u.host());
        files.push_back(file.append(path.constData(), size_t(path.size())));
    }
    return files;
}

namespace
{

// A file URL of local bytes: names that are not UTF-8 keep their bytes, percent-encoded.
QUrl urlOfLocalFile(const std::string& path)
{
    if (validUtf8(path))
        return QUrl::fromLocalFile(QString::fromStdString(path));
    return QUrl::fromEncoded(
        "file://" + QByteArray(path.data(), qsizetype(path.size())).toPercentEncoding("/"), QUrl::StrictMode);
}

} // namespace

QByteArray mfc_internal::blockBytes(HGLOBAL block)
{
    const SIZE_T size = GlobalSize(block);
    const void* p = size ? GlobalLock(block) : nullptr;
    if (!p)
        return QByteArray();
    QByteArray out(static_cast<const char*>(p), qsizetype(size));
    GlobalUnlock(block);
    return out;
}

// The caller owns the returned block. Null means the allocation failed; empty input skips the lock
// and the copy.
HGLOBAL mfc_internal::blockOf(const QByteArray& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, SIZE_T(bytes.size()));
    void* p = block && !bytes.isEmpty() ? GlobalLock(block) : nullptr;
    if (p) {
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        GlobalUnlock(block);
    }
    return block;
}

UINT RegisterClipboardFormat(LPCSTR name)
{
    if (!name || !*name)
        return 0;
    Registered& r = registered();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Case is ignored but the first spelling is kept: after "Foo", registering "FOO" returns the
    // same id, and the name read back is still "Foo".
    const std::string key = lower(name);
    for (size_t i = 0; i < r.names.size(); ++i)
        if (lower(r.names[i]) == key)
            return kFirstRegistered + UINT(i);
    // With the table full at 0x3FFF names, the last id is 0xC000 + 0x3FFE = 0xFFFE, so every id
    // fits the 16 bits of a CLIPFORMAT.
    if (r.names.size() >= 0x3FFF)
        return 0;
    r.names.push_back(name);
    return kFirstRegistered + UINT(r.names.size() - 1);
}

int GetClipboardFormatName(UINT format, LPSTR buf, int max)
{
    Registered& r = registered();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The lower bound is tested before the unsigned subtraction, which would wrap for smaller
    // formats; max must be positive for the same reason in the line that computes n.
    if (format < kFirstRegistered || format - kFirstRegistered >= r.names.size() || !buf || max <= 0)
        return 0;
    const std::string& name = r.names[format - kFirstRegistered];
    // One byte is kept for the terminator: a six-letter name with max = 4 is cut to three letters
    // and 3 is returned.
    const size_t n = std::min(name.size(), size_t(max) - 1);
    std::memcpy(buf, name.data(), n);
    buf[n] = '\0';
    return int(n);
}

// An empty result means the format has no registered name; the callers here treat that as
// unsupported.
QString mfc_internal::registeredFormatMime(UINT format)
{
    char name[256];
    if (!GetClipboardFormatName(format, name, sizeof name))
        return QString();
    // Names are compared without case; anything but letters, digits, '.', '_' and '-' is
    // written as %XX so that two names never share a type.
    QString mime = "application/x-cdsuite-format-";
    // "Rich Text" ends up as "rich%20text" after the prefix. A '%' in a name is itself written as
    // %25, so it cannot be mistaken for an escape.
    for (const char* p = name; *p; ++p) {
        const auto c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(*p)));
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-')
            mime += QChar(c);
        else
            mime += QString::asprintf("%%%02X", c);
    }
    return mime;
}

// Adds one clipboard block to `mime` under its exchange types. When it returns false, nothing has
// been added.
bool mfc_internal::offerFormat(QMimeData& mime, UINT format, const QByteArray& block)
{
    switch (format) {
    case CF_TEXT:
    case CF_OEMTEXT: {
        // Text ends at the first NUL, so whatever follows it in the block is dropped; without a
        // NUL the whole block is text.
        const qsizetype end = block.indexOf('\0');
        mime.setData(kText, end < 0 ? block : block.left(end));
        return true;
    }
    case CF_DIB: {
        QImage img = pictureOfDib(block);
        if (img.isNull())
            return false;
        mime.setData(kPng, encoded(img, "PNG"));
        mime.setData(kBmp, encoded(img, "BMP"));
        return true;
    }
    case CF_HDROP: {
        platform::DropFileList list;
        if (!platform::ParseDropFiles(block.constData(), size_t(block.size()), list))
            return false;
        QList<QUrl> urls;
        QByteArray gnome = "copy";
        for (const std::string& name : list.names) {
            QUrl u = urlOfLocalFile(platform::LocalPath(name));
            urls << u;
            gnome += "\n" + u.toEncoded();
        }
        mime.setUrls(urls);
        mime.setData(kGnomeFiles, gnome);
        // formatBlock() prefers this copy to rebuilding the list from the URLs.
        mime.setData(kDropFiles, block);
        return true;
    }
    default: {
        const QString type = registeredFormatMime(format);
        if (type.isEmpty())
            return false;
        mime.setData(type, block);
        return true;
    }
    }
}

// Looks at the types alone and decodes no picture, so a TRUE for CF_DIB can still be followed by
// an empty formatBlock().
bool mfc_internal::formatAvailable(const QMimeData& mime, UINT format)
{
    switch (format) {
    case CF_TEXT:
    case CF_OEMTEXT:
        return mime.hasText();
    case CF_DIB: {
        if (mime.hasImage())
            return true;
        const QStringList types = mime.formats();
        return std::any_of(
            types.begin(), types.end(), [](const QString& f) { return f.startsWith("image/"); });
    }
    case CF_HDROP:
        return mime.hasFormat(kDropFiles) || !localFiles(mime).empty();
    default: {
        const QString type = registeredFormatMime(format);
        return !type.isEmpty() && mime.hasFormat(type);
    }
    }
}

// The way back from offerFormat(): builds the block for one format, with an empty array meaning
// there is nothing to give.
QByteArray mfc_internal::formatBlock(const QMimeData& mime, UINT format)
{
    switch (format) {
    case CF_TEXT:
    case CF_OEMTEXT: {
        if (!mime.hasText())
            return QByteArray();
        QByteArray text = mime.hasFormat(kText) ? mime.data(kText) : mime.text().toUtf8();
        const qsizetype end = text.indexOf('\0');
        if (end >= 0)
            text.truncate(end);
        // Exactly one NUL closes the text, so an empty text is still one byte long and differs
        // from the empty array for no text.
        return text.append('\0');
    }
    case CF_DIB: {
        QImage img = pictureOf(mime);
        return img.isNull() ? QByteArray() : dibOf(img);
    }
    case CF_HDROP: {
        if (mime.hasFormat(kDropFiles)) {
            QByteArray raw = mime.data(kDropFiles);
            platform::DropFileList list;
            // The stored block is handed back only if it still parses; otherwise the list is
            // rebuilt from the URLs.
            if (platform::ParseDropFiles(raw.constData(), size_t(raw.size()), list))
                return raw;
        }
        const std::vector<std::string> files = localFiles(mime);
        if (files.empty())
            return QByteArray();
        // Names that are not UTF-8 cannot pass through 16-bit characters: the list keeps bytes.
        const bool wide = std::all_of(files.begin(), files.end(), validUtf8);
        HGLOBAL block = platform::MakeDropFiles(files, POINT {}, wide);
        // The bytes are copied out first because the block is freed here and does not leave this
        // function.
        QByteArray out = blockBytes(block);
        GlobalFree(block);
        return out;
    }
    default: {
        const QString type = registeredFormatMime(format);
        return type.isEmpty() ? QByteArray() : mime.data(type);
    }
    }
}
