#include "labeldoc/export/LayoutExport.h"

#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/document/FolderPath.h"
#include "labeldoc/document/LayoutFile.h"
#include "labeldoc/export/PageExport.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"

#include <cstdio>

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
    if (name.IsEmpty() || name[0] == '.' || name.Find("..") >= 0)
        return FALSE;
    for (int i = 0; i < name.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return FALSE;
    }
    return TRUE;
}

BOOL ExportLayoutThumbnail(CLabelDocument& doc, int page, const CString& folder, const CString& name)
{
    CRasterImage rendering;
    SIZE zoomed;
    if (!RenderPageForExport(doc, page, FALSE, rendering, &zoomed))
        return FALSE;
    CreateDirectoryPath(folder);
    const int w = zoomed.cx, h = zoomed.cy;
    int dw = w, dh = h;
    if (w > h && w > 120) {
        dw = 120;
        dh = h * 120 / w;
    } else if (w <= h && h > 120) {
        dw = w * 120 / h;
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
    return picture.Save(folder + name + ".jpg", IMAGE_FORMAT_JPG);
}

BOOL ExportLayouts(CLabelDocument& doc, const BOOL checked[4], const CString& name)
{
    if (!IsValidLayoutName(name)) {
        MessageBox(nullptr, "Invalid layout name!", nullptr, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    BOOL all = TRUE;
    for (int page : kExportOrder) {
        if (!checked[page])
            continue;
        const CString folder = UserLayoutFolder(page);
        // The layout first (it reports its own failure); the thumbnail that shows it in the
        // gallery only beside a complete layout.
        if (!WriteLayoutFile(doc.m_pages[page], folder, name)) {
            all = FALSE;
            continue;
        }
        if (!ExportLayoutThumbnail(doc, page, folder, name)) {
            remove(CString(folder + name + ".lay"));
            MessageBox(nullptr, "Export layout file error!", nullptr, MB_OK);
            all = FALSE;
        }
    }
    return all;
}

BOOL ApplyLayoutFile(CLabelDocument& doc, CCoverPage& page, const CString& path)
{
    CObList loaded;
    if (!ReadLayoutFile(path, loaded))
        return FALSE;
    doc.RemoveLayoutObjects(&page);
    while (!loaded.IsEmpty()) {
        auto* object = static_cast<CBaseObject*>(loaded.RemoveTail());
        object->m_bFromLayout = TRUE;
        object->m_bSelected = FALSE;
        page.m_objects.AddHead(object);
    }
    return TRUE;
}
