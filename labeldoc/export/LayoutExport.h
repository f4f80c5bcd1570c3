#pragma once
// Pages exported as layouts: the ".lay" file of the page's objects and a 120 x 120 JPEG
// thumbnail beside it (without the background picture) in the user's layout folder of the
// page; and a layout applied to a page again.
#include "labeldoc/document/LabelDocument.h"

#include <string>

// The shipped layouts of a page (0 disc .. 3 back) beside the program: "layouts/disk/",
// "layouts/front/", "layouts/inside/", "layouts/back/"; "layouts/" for another number.
CString GetLayoutFolder(int page);

// A name that stays one file in the layout folder: not empty, no separator, no "..", no
// leading dot, no control character.
BOOL IsValidLayoutName(const CString& name);

// The page's 120 x 120 JPEG thumbnail (without the background picture).
BOOL LayoutThumbnailBytes(CLabelDocument& doc, int page, std::string& jpeg);
// The thumbnail "<folder><name>.jpg" of the page, whole or not at all.
BOOL ExportLayoutThumbnail(CLabelDocument& doc, int page, const CString& folder, const CString& name);

// Export As Layouts: for each checked page (indexed disc, front, inside, back) in the export
// order, the layout file and then its thumbnail in UserLayoutFolder(page). A refused name
// says "Invalid layout name!" and writes nothing; a page whose files cannot be written says
// "Export layout file error!" and keeps the layout of that name it had before. FALSE when
// anything failed.
BOOL ExportLayouts(CLabelDocument& doc, const BOOL checked[4], const CString& name);

// Reads the layout file and, only when it is sound, replaces the page's earlier layout
// objects with its objects: marked from-layout, deselected, below the page's own objects in
// the file's order. FALSE, with the page unchanged, when the file cannot be read (`unsound`:
// as ReadLayoutFile tells it).
BOOL ApplyLayoutFile(CLabelDocument& doc, CCoverPage& page, const CString& path, bool* unsound = nullptr);
