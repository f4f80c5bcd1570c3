#pragma once
// A metafile picture on a page, drawn to fill its box.
#include "labeldoc/objects/BaseObject.h"
#include "labeldoc/objects/MetaFilePicture.h"

class CVectorImage : public CBaseObject
{
    DECLARE_SERIAL(CVectorImage)
public:
    CVectorImage();
    explicit CVectorImage(const RECT& r);
    // At a point, 100 x 100 until a file is loaded.
    explicit CVectorImage(POINT point);

    // Loads a Windows metafile and takes its size at the screen's resolution; the position
    // stays. FALSE, with the object unchanged, when the file is no metafile or has no size.
    BOOL LoadFile(LPCTSTR path);

    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, int dx, int dy) override;
    BOOL HitTest(int x, int y) override;

    CMetaFilePicture m_picture;
    BOOL m_bKeepAspect = TRUE;
};
