/*
 * Turns pages into layout files with thumbnails and puts such files back on a page. An export
 * checks the name once, then for each checked page builds the thumbnail and the object bytes in
 * memory, stages both files and commits them. Applying a layout reads the whole file into a
 * separate list before it touches the page.
 */
#include "labeldoc/export/LayoutExport.h"

#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/document/FolderPath.h"
#include "labeldoc/document/LayoutFile.h"
#include "labeldoc/export/PageExport.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
const char* const kFolderNames[4] = { "disk", "front", "inside", "back" };
} // namespace

CString GetLayoutFolder(int page)
{
    std::string folder = platform::ProgramFolder() + "layouts/";
    if (page >= 0 && page < 4)
        folder += std::string(kFolderNames[page]) + "/";
    return CString(folder.c_str());
}

BOOL IsValidLayoutName(const CString& name)
{
    // Two dots are refused anywhere in the name, so "a..b" fails too.
    if (name.IsEmpty() || name[0] == '.' || name.Find("..") >= 0)
        return FALSE;
    for (int i = 0; i < name.GetLength(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and fall below 0x20, so names
        // with accented letters would be refused without this cast.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return FALSE;
    }
    return TRUE;
}

BOOL LayoutThumbnailBytes(CLabelDocument& doc, int page, std::string& jpeg)
{
    CRasterImage rendering;
    if (!RenderPageForExport(doc, page, FALSE, rendering))
        return FALSE;
    const int w = rendering.GetWidth(), h = rendering.GetHeight();
    int dw = w, dh = h;
    // Shrinks the longer side to 120 and keeps the proportions, but never enlarges. A 300 x 200
    // page becomes 120 x 80 and is drawn at (0, 20), in the middle of the square. The 64-bit
    // product keeps large sizes from overflowing.
    if (w > h && w > 120) {
        dw = 120;
        dh = int(int64_t(h) * 120 / w);
    } else if (w <= h && h > 120) {
        dw = int(int64_t(w) * 120 / h);
        dh = 120;
    }
    CDibBuffer thumbnail;
    if (!thumbnail.Create(120, 120))
        return FALSE;
    rendering.DrawToDib(&thumbnail, 60 - dw / 2, 60 - dh / 2, dw, dh, 255);
    CRasterImage picture;
    if (!picture.CreateFromHBITMAP(thumbnail.m_bitmap))
        return FALSE;
    picture.SetJpegQuality(100);
    BYTE* buffer = nullptr;
    long size = 0;
    if (!picture.Encode(&buffer, &size, IMAGE_FORMAT_JPG))
        return FALSE;
    // The encoder's buffer belongs to this function, so the bytes are copied out before it is
    // freed. Until this line the caller's string is unchanged.
    jpeg.assign(reinterpret_cast<const char*>(buffer), size_t(size));
    free(buffer);
    return TRUE;
}

// The folder must end in a separator, since the name is joined straight on to it. The folder is
// created only once the thumbnail has been made.
BOOL ExportLayoutThumbnail(CLabelDocument& doc, int page, const CString& folder, const CString& name)
{
    std::string jpeg;
    if (!LayoutThumbnailBytes(doc, page, jpeg))
        return FALSE;
    CreateDirectoryPath(folder);
    return platform::ReplaceFileContents(std::string((LPCTSTR)(folder + name + ".jpg")), jpeg);
}

namespace
{
// The page's layout and thumbnail, both written in full before either replaces a file.
bool exportLayout(CLabelDocument& doc, int page, const CString& folder, const CString& name)
{
    std::string jpeg;
    if (!LayoutThumbnailBytes(doc, page, jpeg))
        return false;
    const std::string layout = ObjectListBytes(doc.m_pages[page].m_objects);
    CreateDirectoryPath(folder);
    const std::string layoutPath = (LPCTSTR)(folder + name + ".lay");
    platform::StagedFile layoutFile(layoutPath);
    platform::StagedFile thumbnailFile(std::string((LPCTSTR)(folder + name + ".jpg")));
    if (!layoutFile.open() || !layoutFile.write(layout.data(), layout.size()) || !thumbnailFile.open()
        || !thumbnailFile.write(jpeg.data(), jpeg.size()))
        return false;
    // The layout is replaced last, so a failure never costs the earlier one.
    const bool hadLayout = GetFileAttributes(layoutPath.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!thumbnailFile.commit())
        return false;
    if (!layoutFile.commit()) {
        // With no earlier layout, the thumbnail just committed would stand there without a layout,
        // so it is removed again.
        if (!hadLayout)
            DeleteFile((LPCTSTR)(folder + name + ".jpg"));
        return false;
    }
    return true;
}
} // namespace

BOOL ExportLayouts(CLabelDocument& doc, const BOOL checked[4], const CString& name)
{
    if (!IsValidLayoutName(name)) {
        MessageBox(nullptr, "Invalid layout name!", nullptr, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // One failed page does not stop the others; it shows its own message and turns the result to
    // FALSE.
    BOOL all = TRUE;
    for (int page : kExportOrder) {
        if (!checked[page])
            continue;
        // A page that cannot be exported keeps its earlier layout of that name.
        if (!exportLayout(doc, page, UserLayoutFolder(page), name)) {
            MessageBox(nullptr, "Export layout file error!", nullptr, MB_OK | MB_ICONERROR);
            all = FALSE;
        }
    }
    return all;
}

BOOL ApplyLayoutFile(CLabelDocument& doc, CCoverPage& page, const CString& path, bool* unsound)
{
    CObList loaded;
    if (!ReadLayoutFile(path, loaded, unsound))
        return FALSE;
    // Runs after the read has succeeded and before the new objects are marked as from a layout, so
    // it can take away only the earlier ones.
    doc.RemoveLayoutObjects(&page);
    // Taking from the tail and adding at the head keeps the order: A, B, C goes in as C, then B,
    // then A, and ends as A, B, C ahead of the page's own objects. Each object passes to the page
    // as it leaves the list.
    while (!loaded.IsEmpty()) {
        auto* object = static_cast<CBaseObject*>(loaded.RemoveTail());
        object->m_bFromLayout = TRUE;
        object->m_bSelected = FALSE;
        page.m_objects.AddHead(object);
    }
    return TRUE;
}
